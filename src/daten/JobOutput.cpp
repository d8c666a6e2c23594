/*
 * Wraps the start, the writes and the end of a job's output. A caller carries the success of its
 * writes as ok into one of the finish functions, which commits or reports the failure and returns
 * the exit status.
 */
#include "daten/JobOutput.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "daten/Commands.h"

namespace zpa::daten {

bool openOutput(OutputFile& out, const std::optional<std::filesystem::path>& input, Reports& target) {
  std::string problem;
  if (out.open(problem, input)) return true;
  target(problem);
  return false;
}

bool write(std::FILE* out, std::string_view bytes) {
  // An empty view counts as written, since fwrite returns 0.
  return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
}

int finishExport(OutputFile& out, bool ok, Reports& target) {
  std::string problem;
  if (ok && out.commit(problem)) return EXIT_DONE;
  // With ok false no commit is tried and problem stays empty, so errno must still be that of the
  // failed write.
  target(problem.empty() ? std::string("die Ausgabe nimmt nichts mehr an: ") + std::strerror(errno)
                         : problem);
  return exportStopped(target, out.toStandardOutput());
}

int finishImport(OutputFile& out, bool ok, Reports& target) {
  std::string problem;
  if (ok && out.commit(problem)) return EXIT_DONE;
  target(problem.empty() ? std::string("kann nicht geschrieben werden: ") + std::strerror(errno) : problem);
  return importWroteNothing(target);
}

}  // namespace zpa::daten
