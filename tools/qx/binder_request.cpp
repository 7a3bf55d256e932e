// The job-binder request of qx print --to-binder.
#include "tools/qx/binder_request.h"

#include "platform/base/text.h"
#include "platform/platform.h"
#include "settings/device_info_file.h"
#include "settings/job_binder_request.h"

namespace qx {

// Checks the file name, then has the settings layer write the printer's request into the device
// info file, passing the job-binder folder it read. The folder is only handed back after both
// steps succeed, so `folder` is left untouched on any failure.
bool RequestBinderJob(const std::u16string& printer, const std::string& fileName,
                      std::string* folder, std::string* error) {
  // The name is converted before validation because the settings layer checks and stores names as
  // UTF-16.
  std::u16string name = platform::Utf8ToWide(fileName);
  if (!settings::IsValidJobBinderFileName(name)) {
    *error =
        "a job-binder file name cannot hold \\ / : , ; * ? \" < > | or be only blanks: " + fileName;
    return false;
  }
  std::u16string binderFolder = settings::JobBinderFolder();
  if (!settings::RequestJobBinderJob(settings::DeviceInfoFilePath(true), printer, binderFolder,
                                     name, true)) {
    *error = "cannot write the job-binder request for " + platform::WideToUtf8(printer);
    return false;
  }
  *folder = platform::WideToUtf8(binderFolder);
  return true;
}

// Stores the folder as a REG_SZ value under the current user's key. RegCreateKeyExW opens the key
// if it exists and creates it otherwise.
bool SetBinderFolder(const std::string& folder, std::string* error) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\MOBRA\\QBX-W", 0, nullptr, 0, KEY_ALL_ACCESS,
                      nullptr, &key, nullptr) != ERROR_SUCCESS) {
    *error = "cannot open the job-binder settings of the user";
    return false;
  }
  std::u16string value = platform::Utf8ToWide(folder);
  LONG status =
      RegSetValueExW(key, u"MPDL_FOLDER", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
  // The key is closed before the status is checked, so it is released on both the success and
  // failure paths.
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) {
    *error = "cannot store the job-binder folder " + folder;
    return false;
  }
  return true;
}

bool CancelBinderJob(const std::u16string& printer, std::string* error) {
  // Cancels the request by writing "0" to the QBXSEND key in the printer's section of the device
  // info file.
  if (!WritePrivateProfileStringW(printer.c_str(), u"QBXSEND", u"0",
                                  settings::DeviceInfoFilePath(true).c_str())) {
    *error = "cannot write the job-binder request for " + platform::WideToUtf8(printer);
    return false;
  }
  return true;
}

}  // namespace qx
