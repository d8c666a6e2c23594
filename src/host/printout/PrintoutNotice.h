#pragma once
// Where a printout went, said on the message line after it: the PDF file it
// became, or the spooler's queue and the job number the spooler gave it. The
// destinations the DOS program knew (a device, a file of printer bytes, raw
// spooler jobs) say nothing, as they never did.

#include <optional>
#include <string>
#include <string_view>

namespace zpa {

struct PrintoutDelivery {
  std::string file;   // the PDF file, its full path; empty for a spooler job
  std::string queue;  // the spooler's queue, as lp names it
  std::string job;    // the job's number, as lp names it; may be empty
};

// The delivery of a spooler job from what lp said ("request id is PDF-42 (1 file(s))",
// in any language);
// queue: the queue asked for ("" for the default destination).
PrintoutDelivery spoolerDelivery(std::string_view lpSaid, std::string_view queue);

// The words for the message line (German, UTF-8), at most width characters.
std::string printoutNotice(const PrintoutDelivery& delivery, int width);

}  // namespace zpa
