#pragma once
// The file list picker, the file-name dialog on row 25 and the file checks
// that every file operation goes through.

#include <string>
#include <string_view>

#include "dialog/ErrorHandler.h"
#include "dialog/FieldInput.h"
#include "dialog/MessageLine.h"
#include "platform/Machine.h"
#include "platform/ScreenPageStore.h"

namespace zpa {

inline constexpr std::string_view NO_FILES = "$NIX$";

struct FileNameAnswer {
  std::string baseName;  // without extension, trailing blanks removed
  bool cancelled = false;
};

class FileDialogs {
 public:
  FileDialogs(Machine& pc, MessageLine& messages, FieldEditor& fields, ErrorHandler& errors,
              ScreenPageStore& pages)
      : pc_(pc), messages_(messages), fields_(fields), errors_(errors), pages_(pages) {}

  // Outputs: pickedNamePadded ("" after Esc, NO_FILES when no list), pickedName, pickedFile.
  // With NO_FILES the reason is ErrorHandler::messageNumber (msg::FILE_NOT_FOUND: nothing matches).
  // A list longer than rows 1-24 hold (144 names) is shown a screen at a time:
  // PgDn and PgUp turn the screens, row 25 keeps the legend and the page number.
  void pickFromFileList(std::string_view pattern);
  std::string pickedNamePadded;
  std::string pickedName;
  std::string pickedFile;

  // extension like ".TXT"; defaultName with its extension, or "".
  FileNameAnswer askFileName(std::string_view extension, std::string_view defaultName);
  // True when fileName may be written: a missing file is created empty, an
  // existing one only after question 29, and it is left as it is (the save
  // replaces it when complete).
  bool prepareOutputFile(std::string_view fileName);
  bool fileExists(std::string_view fileName);
  // Sets operationCompleted = 1 when deleted.
  void askAndDeleteFile(std::string_view fileName);

  int operationCompleted = 0;

 private:
  Machine& pc_;
  MessageLine& messages_;
  FieldEditor& fields_;
  ErrorHandler& errors_;
  ScreenPageStore& pages_;
};

}  // namespace zpa
