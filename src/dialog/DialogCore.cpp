/*
 * Builds the dialogue services in the header's member order, which hands each constructor only
 * members that are already built.
 */
#include "dialog/DialogCore.h"

namespace zpa {

DialogCore::DialogCore(Machine& machine)
    : pc(machine),
      pages(machine),
      messages(machine, configuration),
      errors(machine, messages),
      fields(machine, messages, pages, settings),
      mask(fields, messages),
      menuBar(machine, messages),
      files(machine, messages, fields, errors, pages) {}

}  // namespace zpa
