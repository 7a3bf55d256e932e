// The driver as a CUPS driver, with a real cupsd: a private cupsd on the
// loopback address (its own configuration, spool, logs and port) prints to a
// file: device; a queue added by qx cups install takes the example drawing
// from lp, and the file must hold the stream qx print makes of it. Without
// root or cupsd the tests that need it skip. Also the PPDs of every sample
// printer before cupstestppd, and the filter on its own.
#include <arpa/inet.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/qx_run.h"
#include "tests/support/temp_root.h"

namespace {

namespace fs = std::filesystem;
using qxtest::ReadFileBytes;
using qxtest::RunQx;
using qxtest::ShellQuote;

constexpr const char* kClock = "2026-12-11T09:05:03";

struct Output {
  int status = -1;
  std::string text;  // standard output and error together
};

// Runs a shell command line, with its output.
Output Shell(const std::string& line) {
  Output out;
  FILE* pipe = popen((line + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.text.append(buffer, n);
  int status = pclose(pipe);
  out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

bool Executable(const char* path) { return access(path, X_OK) == 0; }

std::string Filter() { return qxtest::BuildDir() + "/bin/qx-cups-filter"; }
std::string Drawing() { return qxtest::SourceDir() + "/examples/drawing.pdf"; }

// The stream without its job name line (the spooler's document name, which qx
// print into a file has none of).
std::string WithoutJobName(const std::string& stream, std::string* jobName) {
  const std::string key = "@PJL SET JOBNAME = ";
  std::size_t at = stream.find(key);
  if (at == std::string::npos) return stream;
  std::size_t end = stream.find('\n', at);
  if (jobName) *jobName = stream.substr(at + key.size(), end - at - key.size());
  return stream.substr(0, at) + stream.substr(end + 1);
}

// The stream with the values of its date and time lines (the local clock when
// the job was made) left out: cupsd passes no variable of its own environment
// or configuration (SetEnv, PassEnv) to the filters it runs, so a job through
// cupsd has the clock of when it printed.
std::string WithoutClock(std::string stream) {
  for (const char* key : {"@PJL SET DATE = \"", "@PJL SET TIME = \""}) {
    std::size_t at = stream.find(key);
    if (at == std::string::npos) continue;
    at += std::strlen(key);
    std::size_t end = stream.find('"', at);
    // "2026/12/11" and "09:05:03": ten and eight characters.
    if (end == std::string::npos || (end - at != 10 && end - at != 8)) continue;
    stream.replace(at, end - at, "*");
  }
  return stream;
}

// Where two streams first differ, for a failure message (the whole streams are
// too long to show).
std::string Difference(const std::string& a, const std::string& b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  if (i == a.size() && i == b.size()) return "same";
  return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
         ", first difference at byte " + std::to_string(i) + ": \"" + a.substr(i, 40) +
         "\" against \"" + b.substr(i, 40) + "\"";
}

// --- The PPDs ---------------------------------------------------------------

TEST(CupsPpd, EverySamplePrinterPassesCupstestppd) {
  if (!Executable("/usr/bin/cupstestppd")) GTEST_SKIP() << "cupstestppd is not installed";
  // cupstestppd looks for the filter the PPD names under its root folder.
  std::string dir = qxtest::MakeTempDir("ppds");
  fs::create_directories(dir + "/root/usr/lib/cups/filter");
  fs::create_symlink(Filter(), dir + "/root/usr/lib/cups/filter/qx-cups-filter");
  int checked = 0;
  for (const auto& entry : fs::directory_iterator(qxtest::SourceDir() + "/printers")) {
    if (entry.path().extension() != ".ppd") continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::string ppd = dir + "/" + entry.path().filename().string();
    auto made = RunQx(qxtest::TempRoot(), {"cups", "ppd", "--desc", entry.path(), "-o", ppd});
    ASSERT_EQ(made.status, 0) << made.err;
    Output test = Shell("cupstestppd -R " + ShellQuote(dir + "/root") + " " + ShellQuote(ppd));
    EXPECT_EQ(test.status, 0) << test.text;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// --- The filter on its own --------------------------------------------------

struct FilterRun {
  int status = -1;
  std::string out;
  std::string err;
};

FilterRun RunFilter(const std::string& dir, const std::string& ppd, const std::string& options,
                    const std::string& document) {
  std::string out = dir + "/filter.out";
  std::string err = dir + "/filter.err";
  std::string line = "PPD=" + ShellQuote(ppd) + " PRINTER=zq1 TMPDIR=" + ShellQuote(dir) +
                     " QX_FIXED_TIME=" + kClock + " " + ShellQuote(Filter()) +
                     " 7 alice 'Flange drawing' 2 " + ShellQuote(options) + " " +
                     ShellQuote(document) + " >" + ShellQuote(out) + " 2>" + ShellQuote(err);
  FilterRun run;
  int status = std::system(line.c_str());
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadFileBytes(out);
  run.err = ReadFileBytes(err);
  return run;
}

std::string ZqPpd(const std::string& dir) {
  std::string ppd = dir + "/zq1.ppd";
  auto made = RunQx(qxtest::TempRoot(), {"cups", "ppd", "-o", ppd});
  EXPECT_EQ(made.status, 0) << made.err;
  return ppd;
}

// Each queue option sets the record as `qx print --set` does: the streams agree
// but for the job name.
TEST(CupsFilter, PrintsTheJobAsQxPrintDoesWithTheTitleAsJobName) {
  std::string dir = qxtest::MakeTempDir("filter-ok");
  std::string ppd = ZqPpd(dir);
  std::vector<std::string> halftone = {"dmPaperSize=267"};
  for (int pen = 0; pen < 16; ++pen) halftone.push_back("pen" + std::to_string(pen) + "density=-1");
  struct Case {
    const char* options;
    std::vector<std::string> settings;
    const char* inStream;  // what the option must bring into the stream
  };
  const Case cases[] = {
      {"PageSize=A0 job-uuid=urn:uuid:1",
       {"dmPaperSize=267"},
       "\x1B\x12"
       "5@A0\x1B "},
      {"PageSize=A0 qxPenTable=Halftone", halftone,
       "\x1B\x12"
       "5@A0\x1B "},
      // From a roll into the folder (installed on this printer) with the cross
      // fold and the folder's stamp: the bin's line, the pattern's and the
      // stamp switch of the PJL header.
      {"InputSlot=Roll1^Role_1 OutputBin=FoldJava qxFold=2 qxFoldStamp=True",
       {"dmDefaultSource=260", "destination=3", "OriCombo=2", "OriStamp=1"},
       "@PJL SET OUTBIN=FOLDER\n@PJL SET FOLD = CROSS\n@PJL SET STAMP = ON\n"},
  };
  setenv("QX_FIXED_TIME", kClock, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    FilterRun run = RunFilter(dir, ppd, c.options, Drawing());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("PAGE: 1 2\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("ERROR:"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find(c.inStream), std::string::npos);

    std::string expected = dir + "/qx.prn";
    std::vector<std::string> args = {"print", Drawing(), "--set", "dmCopies=2", "-o", expected};
    for (const std::string& a : c.settings) args.insert(args.end(), {"--set", a});
    auto print = RunQx(dir + "/root", args);
    ASSERT_EQ(print.status, 0) << print.err;
    std::string jobName;
    const std::string got = WithoutJobName(run.out, &jobName);
    const std::string want = ReadFileBytes(expected);
    EXPECT_TRUE(got == want) << Difference(got, want);
    // The job's title is the spooler's document name of the job.
    EXPECT_EQ(jobName, "\"Flange drawing\"");
  }
}

// qxJobBinder=True saves the job as a job-binder file in the queue's binder
// folder instead of sending it to the printer; the next job prints again.
TEST(CupsFilter, AJobBinderJobIsSavedInTheBinderFolderNotPrinted) {
  std::string dir = qxtest::MakeTempDir("filter-binder");
  std::string ppd = dir + "/zq1.ppd";
  auto made =
      RunQx(qxtest::TempRoot(), {"cups", "ppd", "--binder-folder", dir + "/binder", "-o", ppd});
  ASSERT_EQ(made.status, 0) << made.err;
  ASSERT_NE(ReadFileBytes(ppd).find("\n*DefaultqxJobBinder: False\n"), std::string::npos);

  FilterRun saved = RunFilter(dir, ppd, "qxJobBinder=True PageSize=A0", Drawing());
  ASSERT_EQ(saved.status, 0) << saved.err;
  EXPECT_EQ(saved.out.find("5@A0"), std::string::npos) << "the job reached the printer";
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir + "/binder")) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);
  // Named after the job's title, behind its merge header.
  EXPECT_EQ(files[0].filename(), "Flange drawing.QBX");
  std::string binder = ReadFileBytes(files[0]);
  EXPECT_EQ(binder.rfind("MOBRA merge file header", 0), 0u);
  EXPECT_NE(binder.find("\x1B\x12"
                        "5@A0\x1B "),
            std::string::npos);

  FilterRun printed = RunFilter(dir, ppd, "PageSize=A0", Drawing());
  ASSERT_EQ(printed.status, 0) << printed.err;
  EXPECT_NE(printed.out.find("\x1B\x12"
                             "5@A0\x1B "),
            std::string::npos);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir + "/binder"), fs::directory_iterator()), 1);
}

TEST(CupsFilter, ADocumentItCannotReadFailsWithNothingWritten) {
  std::string dir = qxtest::MakeTempDir("filter-bad");
  std::string ppd = ZqPpd(dir);
  std::string broken = dir + "/broken.pdf";
  std::ofstream(broken) << "%PDF-1.7\nthis is not a PDF body\n";
  struct Case {
    const char* name;
    std::string document;
    std::string options;
  };
  const Case cases[] = {
      {"missing file", dir + "/none.pdf", ""},
      {"broken PDF", broken, ""},
      {"not a document", ppd, ""},
      {"paper the printer lacks", Drawing(), "PageSize=Letter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FilterRun run = RunFilter(dir, ppd, c.options, c.document);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("ERROR: "), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// --- A real cupsd -----------------------------------------------------------

class Cupsd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "a private cupsd needs root";
    for (const char* tool :
         {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", "/usr/bin/lp", "/usr/bin/lpstat"}) {
      if (!Executable(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    // Outside the test's own (private) root: the filter runs as CUPS's user.
    char pattern[] = "/tmp/qx-cupsd-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    chmod(dir_.c_str(), 0755);
    for (const char* sub : {"etc", "spool", "tmp", "cache", "state", "log", "out", "bin/filter"}) {
      fs::create_directories(dir_ + "/" + sub);
    }
    // The filters' temporary folder, which they (CUPS's user) write, as CUPS
    // keeps its own.
    if (const group* lp = getgrnam("lp")) {
      ASSERT_EQ(chown((dir_ + "/tmp").c_str(), 0, lp->gr_gid), 0);
      chmod((dir_ + "/tmp").c_str(), 01770);
    }
    chmod((dir_ + "/out").c_str(), 0777);
    for (const char* sub : {"backend", "cgi-bin", "daemon", "monitor", "notifier"}) {
      std::error_code ec;
      fs::create_symlink(std::string("/usr/lib/cups/") + sub, dir_ + "/bin/" + sub, ec);
    }
    // CUPS's own filters beside the driver's.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/usr/lib/cups/filter", ec)) {
      fs::create_symlink(entry.path(), dir_ + "/bin/filter/" + entry.path().filename().string(),
                         ec);
    }
    port_ = FreePort();
    ASSERT_GT(port_, 0);
    server_ = "127.0.0.1:" + std::to_string(port_);
    WriteConfiguration();
    Output check = Shell("/usr/sbin/cupsd -t -c " + dir_ + "/etc/cupsd.conf -s " + dir_ +
                         "/etc/cups-files.conf");
    if (check.status != 0) GTEST_SKIP() << "cupsd refuses the configuration: " << check.text;
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      setpgid(0, 0);
      std::string conf = dir_ + "/etc/cupsd.conf";
      std::string files = dir_ + "/etc/cups-files.conf";
      execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    if (!WaitForPort()) {
      GTEST_SKIP() << "the private cupsd did not start listening on " << server_ << ": "
                   << JobLog();
    }
    setenv("CUPS_SERVER", server_.c_str(), 1);
  }

  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      bool gone = false;
      for (int i = 0; i < 100 && !gone; ++i) {
        gone = waitpid(pid_, &status, WNOHANG) == pid_;
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (!gone) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
      }
      // Filters it started, in its process group.
      kill(-pid_, SIGKILL);
    }
    unsetenv("CUPS_SERVER");
    if (!dir_.empty()) {
      std::error_code ec;
      fs::remove_all(dir_, ec);
    }
  }

  static int FreePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    int port = -1;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &size) == 0) {
      port = ntohs(a.sin_port);
    }
    close(s);
    return port;
  }

  bool WaitForPort() {
    for (int i = 0; i < 200; ++i) {
      int s = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons(static_cast<std::uint16_t>(port_));
      bool up = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
      close(s);
      if (up) return true;
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  void WriteConfiguration() {
    std::ofstream conf(dir_ + "/etc/cupsd.conf");
    conf << "Listen " << server_ << "\n"
         << "LogLevel debug\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
         << "MaxJobTime 120\nMaxLogSize 0\n"
         << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
         << "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n"
         << "  </Limit>\n</Policy>\n";
    std::ofstream files(dir_ + "/etc/cups-files.conf");
    files << "ServerRoot " << dir_ << "/etc\n"
          << "RequestRoot " << dir_ << "/spool\n"
          << "TempDir " << dir_ << "/tmp\n"
          << "CacheDir " << dir_ << "/cache\n"
          << "StateDir " << dir_ << "/state\n"
          << "ServerBin " << dir_ << "/bin\n"
          << "DataDir /usr/share/cups\n"
          << "AccessLog " << dir_ << "/log/access_log\n"
          << "ErrorLog " << dir_ << "/log/error_log\n"
          << "PageLog " << dir_ << "/log/page_log\n"
          << "FileDevice Yes\nSandboxing Relaxed\n";
  }

  // Adds the queue `queue` of the bundled ZQ1 printing into `file`.
  void AddQueue(const std::string& queue, const std::string& file) {
    auto added = RunQx(qxtest::TempRoot(), {"cups", "install", "--queue", queue, "--uri",
                                            "file:" + file, "--filter-dir", dir_ + "/bin/filter"});
    ASSERT_EQ(added.status, 0) << added.err << JobLog();
  }

  // Submits `document` with lp; the job id.
  std::string Submit(const std::string& queue, const std::string& document,
                     const std::string& options) {
    Output lp =
        Shell("lp -h " + server_ + " -d " + queue + " " + options + " " + ShellQuote(document));
    EXPECT_EQ(lp.status, 0) << lp.text;
    // "request id is zq1-1 (1 file(s))"
    std::size_t at = lp.text.find("request id is ");
    if (at == std::string::npos) return "";
    std::size_t end = lp.text.find(' ', at + 14);
    return lp.text.substr(at + 14, end - at - 14);
  }

  // Waits (bounded) until the job is done, whatever its end: completed,
  // aborted, or stopped by a filter's failure (which stops it rather than
  // ending it).
  bool WaitDone(const std::string& queue, const std::string& job) {
    const std::string number = job.substr(job.rfind('-') + 1);
    for (int i = 0; i < 300; ++i) {
      Output done = Shell("lpstat -h " + server_ + " -W completed -o " + queue);
      if (done.text.find(job + " ") != std::string::npos) return true;
      std::string log = ReadFileBytes(dir_ + "/log/error_log");
      if (log.find("[Job " + number + "] Job stopped") != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // The log lines of jobs and of errors: what tells why a job went wrong.
  std::string JobLog() const {
    std::string log = ReadFileBytes(dir_ + "/log/error_log");
    std::string lines;
    std::size_t at = 0;
    while (at < log.size()) {
      std::size_t end = log.find('\n', at);
      if (end == std::string::npos) end = log.size();
      std::string line = log.substr(at, end - at);
      if (line.find("[Job ") != std::string::npos || line.rfind("E ", 0) == 0) {
        lines += line + "\n";
      }
      at = end + 1;
    }
    return lines;
  }

  std::string dir_;
  int port_ = -1;
  std::string server_;
  pid_t pid_ = -1;
};

TEST_F(Cupsd, PrintsTheDrawingAsQxPrintDoesWithPaperAndCopies) {
  const std::string device = dir_ + "/out/zq1.prn";
  AddQueue("zq1", device);
  std::string job = Submit("zq1", Drawing(),
                           "-t drawing.pdf -o PageSize=A0 -o copies=2 -o qxStamp=True "
                           "-o qxStampNumber=3");
  ASSERT_FALSE(job.empty());
  ASSERT_TRUE(WaitDone("zq1", job)) << JobLog();
  std::string stream = ReadFileBytes(device);
  ASSERT_FALSE(stream.empty()) << JobLog();
  // The paper selection of the device commands: A0 ("5@A0" framed by escape
  // DC2 and escape space), and the copies of the job in "BP2,<copies>;".
  EXPECT_NE(stream.find("\x1B\x12"
                        "5@A0\x1B "),
            std::string::npos);
  EXPECT_NE(stream.find("BP2,2;"), std::string::npos);

  // The same document and settings through qx print: paper, copies, and the
  // printer's jobs stamped with stamp 3.
  setenv("QX_FIXED_TIME", kClock, 1);
  const std::string expected = dir_ + "/qx.prn";
  const std::string root = qxtest::MakeTempDir("cupsd-qx") + "/root";
  auto stamp = RunQx(root, {"stamp", "select", "3"});
  ASSERT_EQ(stamp.status, 0) << stamp.err;
  auto print = RunQx(root, {"print", Drawing(), "--set", "dmPaperSize=267", "--set", "dmCopies=2",
                            "-o", expected});
  ASSERT_EQ(print.status, 0) << print.err;
  std::string jobName;
  const std::string got = WithoutClock(WithoutJobName(stream, &jobName));
  const std::string want = WithoutClock(ReadFileBytes(expected));
  EXPECT_TRUE(got == want) << Difference(got, want);
  EXPECT_EQ(jobName, "\"drawing.pdf\"");

  // qx cups remove takes the queue away.
  auto removed = RunQx(qxtest::TempRoot(), {"cups", "remove", "--queue", "zq1"});
  EXPECT_EQ(removed.status, 0) << removed.err;
  EXPECT_NE(Shell("lpstat -h " + server_ + " -p zq1").status, 0);
}

TEST_F(Cupsd, AJobWhoseDocumentCannotBeReadFailsAndNothingReachesTheDevice) {
  const std::string device = dir_ + "/out/bad.prn";
  AddQueue("bad", device);
  std::string broken = dir_ + "/out/broken.pdf";
  std::ofstream(broken) << "%PDF-1.7\nthis is not a PDF body\n";
  chmod(broken.c_str(), 0644);
  std::string job = Submit("bad", broken, "-o document-format=application/pdf");
  ASSERT_FALSE(job.empty());
  ASSERT_TRUE(WaitDone("bad", job)) << JobLog();
  // The filter's "ERROR:" line, which cupsd logs as an error of the job, and
  // its failure.
  const std::string number = job.substr(job.rfind('-') + 1);
  std::string log = ReadFileBytes(dir_ + "/log/error_log");
  EXPECT_NE(log.find("] [Job " + number + "] " + dir_ + "/spool/d0000" + number +
                     "-001: not a document that can be read"),
            std::string::npos)
      << JobLog();
  EXPECT_NE(log.find("(" + dir_ + "/bin/filter/qx-cups-filter) stopped with status 1"),
            std::string::npos)
      << JobLog();
  EXPECT_EQ(ReadFileBytes(device), "");
}

}  // namespace
