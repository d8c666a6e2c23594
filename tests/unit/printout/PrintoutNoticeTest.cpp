// The words after a printout: lp's request id read back, and the message
// kept to the message line's width.
#include <gtest/gtest.h>

#include <string>

#include "host/printout/PrintoutNotice.h"

namespace zpa {
namespace {

// Queue names may contain hyphens themselves, so the last hyphen divides the id: HP-LaserJet-4-12
// is job 12 of queue HP-LaserJet-4.
TEST(PrintoutNotice, TheSpoolersRequestIdGivesQueueAndJob) {
  struct Case {
    const char* said;
    const char* asked;
    const char* queue;
    const char* job;
  };
  // The words around the id may be in another language. Where no id is found, the queue asked for
  // stands and the job stays empty.
  const Case cases[] = {
      {"request id is office-417 (1 file(s))", "office", "office", "417"},
      {"request id is HP-LaserJet-4-12 (1 file(s))", "", "HP-LaserJet-4", "12"},
      {"lp: warning request id is PDF-3 (1 file(s))", "", "PDF", "3"},
      {"Anfrage-ID ist PDF-3 (1 Datei(en))", "", "PDF", "3"},
      {"", "nadel", "nadel", ""},
      {"request id is strange", "nadel", "nadel", ""},
  };
  for (const Case& c : cases) {
    const PrintoutDelivery d = spoolerDelivery(c.said, c.asked);
    EXPECT_EQ(d.queue, c.queue) << c.said;
    EXPECT_EQ(d.job, c.job) << c.said;
    EXPECT_EQ(d.file, "");
  }
}

TEST(PrintoutNotice, SaysTheFileOrTheJobWithinTheWidth) {
  EXPECT_EQ(printoutNotice({"/home/anna/DRUCK001.PDF", "", ""}, 66),
            "Ihr Text steht nun in /home/anna/DRUCK001.PDF.");
  // The whole path would make a sentence of 22 + 111 + 1 = 134 characters, so only the file name
  // is said, which takes 52.
  const std::string deep = "/" + std::string(80, 'x') + "/zpa-2027-01-04-130000-001.pdf";
  EXPECT_EQ(printoutNotice({deep, "", ""}, 66), "Ihr Text steht nun in zpa-2027-01-04-130000-001.pdf.");
  EXPECT_EQ(printoutNotice({"", "office", "417"}, 66), "Ihr Text ist Auftrag 417 der Warteschlange office.");
  EXPECT_EQ(printoutNotice({"", "", ""}, 66),
            "Ihr Text ist an die Warteschlange des Standard-Druckers übergeben.");
  // Here no shorter wording helps, so the message is cut to exactly the width.
  const std::string cut = printoutNotice({"", std::string(100, 'q'), "1"}, 66);
  EXPECT_EQ(cut.size(), 66u);
}

}  // namespace
}  // namespace zpa
