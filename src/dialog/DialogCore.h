#pragma once
// The dialogue services every screen of the program stands on, owned once:
// the configuration, the page store, the message line, the error handler,
// field input, masks, menu bars and the file dialogs. DialogContext is the
// set of references to them that each area's own context starts with.

#include "base/Configuration.h"
#include "base/Settings.h"
#include "dialog/ErrorHandler.h"
#include "dialog/FieldInput.h"
#include "dialog/FileDialogs.h"
#include "dialog/Mask.h"
#include "dialog/MenuBar.h"
#include "dialog/MessageLine.h"
#include "platform/Machine.h"
#include "platform/ScreenPageStore.h"

namespace zpa {

struct DialogContext {
  Machine& pc;
  MessageLine& messages;
  FieldEditor& fields;
  Mask& mask;
  MenuBar& menuBar;
  FileDialogs& files;
  ErrorHandler& errors;
  ScreenPageStore& pages;
  Configuration& configuration;
  const Settings& settings;  // ZPA.INI
};

struct DialogCore {
  explicit DialogCore(Machine& pc);
  DialogCore(const DialogCore&) = delete;
  DialogCore& operator=(const DialogCore&) = delete;

  DialogContext context() {
    return DialogContext{pc, messages, fields, mask, menuBar, files, errors, pages, configuration, settings};
  }

  Machine& pc;
  Configuration configuration;
  Settings settings;
  ScreenPageStore pages;
  MessageLine messages;
  ErrorHandler errors;
  FieldEditor fields;
  Mask mask;
  MenuBar menuBar;
  FileDialogs files;
};

}  // namespace zpa
