/*
 * Gives numbers to the applet's dialogs, controls and icons, shared by the templates in the
 * resource tables and the window code that looks the items up; the control ids differ from one
 * another.
 */
#pragma once
// Resource ids of the engine configuration applet.

namespace zcm {

inline constexpr int kMainPage = 3100;
inline constexpr int kConfigPage = 10010;
inline constexpr int kSupportPage = 137;
inline constexpr int kAccelDialog = 131;

inline constexpr int kText1001 = 1001;
inline constexpr int kAdd = 1006;
inline constexpr int kRemove = 1007;
inline constexpr int kProperties = 1008;
inline constexpr int kLabel1009 = 1009;
inline constexpr int kList = 1010;
inline constexpr int kPicture = 1011;
inline constexpr int kText1029 = 1029;

inline constexpr int kEngineType = 1023;
inline constexpr int kBusType = 1024;
inline constexpr int kIoAddress = 1025;
inline constexpr int kInterrupt = 1026;
inline constexpr int kGroup = 1027;
inline constexpr int kLogging = 1035;

inline constexpr int kEngineIcon = 130;
// CZcmApplet::OnNewInquire loads this icon by the literal 605, so the two must change together.
inline constexpr int kAppletIcon = 605;

}  // namespace zcm
