// The form control's own enumerations as type-library tables, in their
// type-library order; the shared enumerations follow them in ZFormLib.

#include "form_types.h"

namespace {

using zwin::com::ConstantInfo;
using zwin::com::TypeDescription;

// Holds the constant tables that only the form control declares and returns them as a list of type
// descriptions. Each table is named in kTypes, and kList points to those entries in the order
// OwnEnumerations hands out. The numbers are the ones the control's property setters accept, so a
// table and its setter must change together.
constexpr GUID kNoGuid = {};

// These values are the cases of SetAction, whose range check ends at 11; a new action needs a row
// here, a case there and a higher limit.
constexpr ConstantInfo k_enumAction[] = {
    {"ZFACTIONNONE", 0, "None"},
    {"ZFACTIONTEMPLATECREATE", 1, "Create Active Template"},
    {"ZFACTIONTEMPLATEDELETE", 2, "Delete Active Template"},
    {"ZFACTIONTEMPLATEDELETEALL", 3, "Delete All Templates "},
    {"ZFACTIONLEARN", 4, "Learn All Templates"},
    {"ZFACTIONOPENDIALOG", 5, "Open Dialog"},
    {"ZFACTIONREADINI", 6, "Read INI File"},
    {"ZFACTIONWRITEINI", 7, "Write INI File"},
    {"ZFACTIONTEMPLATEREADINI", 8, "Read Template INI File"},
    {"ZFACTIONTEMPLATEWRITEINI", 9, "Write Template INI File"},
    {"ZFACTIONTEMPLATEREADINIACTIVE", 10, "Read Active Template from INI File"},
    {"ZFACTIONTEMPLATEWRITEINIACTIVE", 11, "Write Active Template to INI File"},
};
// SetActiveDialog accepts just these two values, and OpenDialog chooses its dialog by them.
constexpr ConstantInfo k_enumActiveDialog[] = {
    {"ZFDIALOGABOUT", 0, "About"},
    {"ZFDIALOGSETUP", 1, "Form Recognition Properties"},
};
constexpr ConstantInfo k_enumRecognizeAlgorithm[] = {{"ZFRECOGNIZEALGORITHMDEFAULT", 0, "Default"}};
// SetPrivateAction raises ZGERRINVALIDACTION for anything but this 0.
constexpr ConstantInfo k_enumPrivateAction[] = {{"ZFPRIVATEACTIONNONE", 0, "None"}};
// The bits of RecognizeQuality.
constexpr ConstantInfo k_enumContants[] = {
    {"ZFRECQUALHIGH", 4, "RecQualHigh"},
    {"ZFRECQUALSTD", 2, "RecQualStd"},
    {"ZFRECQUALRUF", 1, "RecQualRuf"},
    {"ZFRECQUALALLCAP", 7, "RecQual all caps"},
};

const TypeDescription kTypes[] = {
    {TKIND_ENUM, kNoGuid, "enumAction", nullptr, 0, {}, k_enumAction},
    {TKIND_ENUM, kNoGuid, "enumActiveDialog", nullptr, 0, {}, k_enumActiveDialog},
    {TKIND_ENUM, kNoGuid, "enumRecognizeAlgorithm", nullptr, 0, {}, k_enumRecognizeAlgorithm},
    {TKIND_ENUM, kNoGuid, "enumPrivateAction", nullptr, 0, {}, k_enumPrivateAction},
    {TKIND_ENUM, kNoGuid, "enumContants", nullptr, 0, {}, k_enumContants},
};
const TypeDescription* const kList[] = {&kTypes[0], &kTypes[1], &kTypes[2], &kTypes[3], &kTypes[4]};

}  // namespace

namespace zform {

// The view stays valid because the list is static.
std::span<const zwin::com::TypeDescription* const> OwnEnumerations() { return kList; }

}  // namespace zform
