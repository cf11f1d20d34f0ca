/*
 * Names the numbers by which the wizard finds its page templates, dialog and controls, so they
 * must match the compiled resources. OnNewInquire writes the icon's 139 as a literal; change both
 * together.
 */
#pragma once
// Resource ids of the scan source applet.

namespace zsm {

inline constexpr int kStartPage = 103;
inline constexpr int kConfigPage = 133;
inline constexpr int kPropDialog = 136;
inline constexpr int kFinalPage = 148;

inline constexpr int kCreate = 1001;
inline constexpr int kRemove = 1002;
inline constexpr int kProperties = 1003;
inline constexpr int kName = 1004;
inline constexpr int kSourceList = 1012;
inline constexpr int kSetDefault = 1013;
inline constexpr int kType = 1014;
inline constexpr int kVersion = 1018;
inline constexpr int kHidden = 1020;
inline constexpr int kAdvanced = 1021;
inline constexpr int kPicture = 1030;

inline constexpr int kAppletIcon = 139;

}  // namespace zsm
