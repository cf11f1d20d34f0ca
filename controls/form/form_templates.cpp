// The template list of CZFormCtrl: the active-template cursor and the
// template properties over the session's template settings, creating,
// deleting and learning templates, and the template INI file (one section
// per template, marked by the key "ZViewZoneInfo" as zone sections are).

#include <cstring>

#include "form_ctrl.h"

namespace {

constexpr const char* kMarker = "ZViewZoneInfo";
// The exchange that lists a file's section names reads no keys, so any
// section name serves to open it.
constexpr const char* kListingSection = "ZFormTemplates";

std::string read_marker(CZivraPropExchange& px) {
  std::string marker;
  px.PX_String(kMarker, marker, "");
  return marker;
}

// Runs one key's exchange; its error is dropped and the next key follows.
template <class F>
void dropping_errors(F&& body) {
  try {
    body();
  } catch (...) {
  }
}

}  // namespace

// --- The cursor and the template properties ------------------------------------------------

SHORT CZFormCtrl::GetTemplateCount() {
  if (!ReadGuard()) return 0;
  if (!GetRecognizeCap()) ThrowErrorId(ZGERRNOTCAPABLE);
  return static_cast<SHORT>(ReadNumber(zform::kListCount, 0, sizeof(SHORT)));
}

void CZFormCtrl::SetTemplateActive(SHORT value) {
  if (value != 0 && (value < 0 || value > GetTemplateCount())) ThrowErrorId(ZGERRINVALIDACTIVETEMPLATE);
  TemplateActive = value;
  SetModifiedFlag();
}

std::string CZFormCtrl::GetTemplateFileName() {
  if (TemplateActive == 0) return "";
  return ReadText(zform::kFileName, TemplateActive - 1);
}

void CZFormCtrl::SetTemplateFileName(LPCSTR text) {
  if (TemplateActive == 0) ThrowErrorId(ZGERRINVALIDACTIVETEMPLATE);
  WriteText(zform::kFileName, TemplateActive - 1, text == nullptr ? "" : text);
  SetModifiedFlag();
}

SHORT CZFormCtrl::GetTemplatePageNum() {
  if (TemplateActive == 0) {
    if (!AmbientUserMode()) return 1;
    ThrowErrorId(ZGERRINVALIDACTIVETEMPLATE);
  }
  return static_cast<SHORT>(ReadNumber(zform::kPageNumber, TemplateActive - 1, sizeof(SHORT)));
}

void CZFormCtrl::SetTemplatePageNum(SHORT value) {
  if (TemplateActive == 0) ThrowErrorId(ZGERRINVALIDACTIVETEMPLATE);
  WriteNumber(zform::kPageNumber, TemplateActive - 1, static_cast<USHORT>(value), sizeof(SHORT));
  SetModifiedFlag();
}

std::string CZFormCtrl::GetTemplateSectionName() {
  if (TemplateActive == 0) {
    if (!AmbientUserMode()) return "";
    ThrowErrorId(ZGERRINVALIDACTIVETEMPLATE);
  }
  return ReadPointedText(zform::kSectionName, TemplateActive - 1);
}

void CZFormCtrl::SetTemplateSectionName(LPCSTR text) {
  if (TemplateActive == 0) ThrowErrorId(ZGERRINVALIDACTIVETEMPLATE);
  WriteText(zform::kSectionName, TemplateActive - 1, text == nullptr ? "" : text);
  SetModifiedFlag();
}

std::string CZFormCtrl::GetTemplateTag() {
  if (TemplateActive == 0) {
    if (!AmbientUserMode()) return "";
    ThrowErrorId(ZGERRINVALIDACTIVETEMPLATE);
  }
  return ReadPointedText(zform::kTag, TemplateActive - 1);
}

// The tag does not mark the control modified.
void CZFormCtrl::SetTemplateTag(LPCSTR text) {
  if (TemplateActive == 0) ThrowErrorId(ZGERRINVALIDACTIVETEMPLATE);
  WriteText(zform::kTag, TemplateActive - 1, text == nullptr ? "" : text);
}

// --- Creating, deleting, learning ------------------------------------------------------------

void CZFormCtrl::CreateTemplate(LONG n) {
  if (n < 1 || n > zform::kMaxTemplates) ThrowErrorId(ZGERRINVALIDACTIVETEMPLATE);
  WriteNumber(zform::kListMod, n, 0);
  SetTemplateActive(static_cast<SHORT>(n));
  SetTemplateSectionName("");
  SetTemplateTag("");
  SetTemplateFileName("");
  SetTemplatePageNum(1);
}

void CZFormCtrl::DeleteTemplate(LONG n) {
  if (n < 1 || n > GetTemplateCount()) ThrowErrorId(ZGERRINVALIDACTIVETEMPLATE);
  ReadNumber(zform::kListMod, n);
  SetTemplateActive(0);
}

void CZFormCtrl::DeleteAllTemplates() {
  const SHORT count = GetTemplateCount();
  for (SHORT i = 0; i < count; ++i) DeleteTemplate(1);
}

void CZFormCtrl::LearnTemplates() { WriteNumber(zform::kExecuteMethod, 0, zform::kLearnCommand); }

// --- The template INI file ----------------------------------------------------------------------

void CZFormCtrl::ExchangeTemplate(CZivraPropExchange& px, SHORT n) {
  RequireReservedSession();
  std::string marker = kMarker;
  px.PX_String(kMarker, marker, "");
  const SHORT active = TemplateActive;
  TemplateActive = n;
  try {
    const bool loading = px.IsLoading();
    dropping_errors([&] {
      std::string tag = loading ? "" : GetTemplateTag();
      px.PX_String("TemplateTag", tag, "");
      if (loading) SetTemplateTag(tag.c_str());
    });
    dropping_errors([&] {
      std::string file = loading ? "" : GetTemplateFileName();
      px.PX_String("TemplateFileName", file, "");
      if (loading) SetTemplateFileName(file.c_str());
    });
    dropping_errors([&] {
      SHORT page = loading ? 1 : GetTemplatePageNum();
      px.PX_Short("TemplatePageNum", page, 1);
      if (loading) SetTemplatePageNum(page);
    });
    // A section without the key keeps the name the template has (the
    // section's own when reading a file), not an empty one.
    dropping_errors([&] {
      std::string section = GetTemplateSectionName();
      px.PX_String("TemplateSectionName", section, loading ? section : "");
      if (loading) SetTemplateSectionName(section.c_str());
    });
  } catch (...) {
    TemplateActive = active;
    throw;
  }
  TemplateActive = active;
}

void CZFormCtrl::WriteActiveTemplate() {
  if (GetTemplateCount() == 0) ThrowErrorId(ZGERRINVALIDACTIVETEMPLATE);
  const std::string section = GetTemplateSectionName();
  CZivraPropExchange px(CZivraPropExchange::kWriteIni, IniTemplateFileName.c_str(), section.c_str());
  std::string marker = kMarker;
  px.PX_String(kMarker, marker, "");
  ExchangeTemplate(px, TemplateActive);
}

void CZFormCtrl::ReadActiveTemplate() {
  if (GetTemplateCount() == 0) ThrowErrorId(ZGERRINVALIDACTIVETEMPLATE);
  const std::string section = GetTemplateSectionName();
  CZivraPropExchange px(CZivraPropExchange::kReadIni, IniTemplateFileName.c_str(), section.c_str());
  if (read_marker(px) != kMarker) ThrowErrorId(ZGERRINVALIDTEMPLATEINISECTION);
  ExchangeTemplate(px, TemplateActive);
  ThrowErrorId(px.GetTag());
}

// Every marked section becomes a template at the end of the list; the
// first error ends the reading and the templates made so far stay.
void CZFormCtrl::ReadTemplateFile() {
  CZivraPropExchange names(CZivraPropExchange::kReadIni, IniTemplateFileName.c_str(), kListingSection);
  const std::string list = names.GetSectionNames();
  for (const char* section = list.c_str(); *section != '\0'; section += std::strlen(section) + 1) {
    CZivraPropExchange px(CZivraPropExchange::kReadIni, IniTemplateFileName.c_str(), section);
    if (read_marker(px) == kMarker) {
      CreateTemplate(GetTemplateCount() + 1);
      SetTemplateSectionName(section);
      ReadActiveTemplate();
    }
    ThrowErrorId(px.GetTag());
  }
}

// Every template goes into its own section, named by its section name; a
// template without a name is passed over and 20121 raised at the end.
void CZFormCtrl::WriteTemplateFile() {
  RequireReservedSession();
  const SHORT count = GetTemplateCount();
  bool unnamed = false;
  for (SHORT n = 1; n <= count; ++n) {
    const std::string section = ReadPointedText(zform::kSectionName, n - 1);
    if (section.empty()) {
      unnamed = true;
      continue;
    }
    CZivraPropExchange px(CZivraPropExchange::kWriteIni, IniTemplateFileName.c_str(), section.c_str());
    ExchangeTemplate(px, n);
  }
  if (unnamed) ThrowErrorId(ZGERRBADINISECTIONNAME);
}
