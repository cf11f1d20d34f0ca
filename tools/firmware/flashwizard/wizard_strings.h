#pragma once
// The wizard's string table and the texts it shows.

#include <string>

namespace flashwiz {

enum StringId : int {
  kStrHelp = 100, kStrCancel = 101, kStrBack = 102, kStrNext = 103, kStrFinish = 104,
  kStrIntroduction = 1000, kStrIntroText = 1001, kStrTypical = 1002, kStrCustom = 1003,
  kStrNotConfirmed = 2001, kStrScannerType = 2002, kStrAutoDetect = 2003, kStrLoading = 2004,
  kStrLoadingText = 2005, kStrSelectEngine = 2006, kStrSelectEngineText = 2007, kStrSelectModel = 2008,
  kStrPleaseWait = 2009, kStrSelectFiles = 2010, kStrSelectFilesText = 2011, kStrBootcode = 2012,
  kStrFirmware = 2013, kStrAsic1 = 2014, kStrAsic2 = 2015, kStrAsic3 = 2016,
  kStrCompleted = 3000, kStrCompletedText = 3001,
  kStrConfirmCaption = 10000, kStrConfirmText = 10001, kStrAbort = 10002, kStrContinue = 10003,
  kStrBootcodeFailed = 20001, kStrFirmwareFailed = 20002, kStrDownloadingBootcode = 20005,
  kStrDownloadingFirmware = 20006, kStrPickModel = 20007, kStrTitle = 20013, kStrNotDetermined = 20014,
  kStrClickDetect = 20015, kStrIdentified = 20016, kStrPreparing = 20017, kStrUnableToOpen = 20018,
};

// The text of a string of the table (empty for an id it does not hold).
std::string res_string(int id);

}  // namespace flashwiz
