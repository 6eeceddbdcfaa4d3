/*
 * Covers the base layer the rest of the program stands on: rectangles, code page text, the profile
 * file, whole-file saving, window messages, threads, message boxes and run-time class names. The
 * message tests share one pattern: a target object records what it receives, posts wait in a
 * process-wide queue, and they are delivered only when the main thread runs its event loop or
 * dispatches them by hand. File tests work in temporary folders, and the real-time test uses a
 * child process because it changes limits and user ids.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <dirent.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/bytestring.h"
#include "platform/core/clock.h"
#include "platform/core/file.h"
#include "platform/core/geometry.h"
#include "platform/core/messages.h"
#include "platform/core/msgbox.h"
#include "platform/core/object.h"
#include "platform/core/profile.h"
#include "platform/core/thread.h"

namespace {

TEST(Rect, UnnormalisedSemantics) {
  // Sizes are plain differences, 0 - 10 and 5 - 20, and are not made positive. Until NormalizeRect
  // swaps the edges the rectangle counts as empty and contains no point.
  CRect r(10, 20, 0, 5);  // right < left, bottom < top
  EXPECT_EQ(r.Width(), -10);
  EXPECT_EQ(r.Height(), -15);
  EXPECT_TRUE(r.IsRectEmpty());
  EXPECT_FALSE(r.PtInRect({5, 10}));
  r.NormalizeRect();
  EXPECT_EQ(r, CRect(0, 5, 10, 20));
  EXPECT_TRUE(r.PtInRect({0, 5}));
  EXPECT_FALSE(r.PtInRect({10, 5}));  // right exclusive
  EXPECT_FALSE(r.PtInRect({0, 20}));  // bottom exclusive

  CRect a(0, 0, 10, 10), b(5, 5, 20, 20), out;
  EXPECT_TRUE(out.IntersectRect(a, b));
  EXPECT_EQ(out, CRect(5, 5, 10, 10));
  // The shared edge at x = 10 gives an overlap of zero width: the call returns false and resets
  // the output, so the earlier intersection does not linger.
  EXPECT_FALSE(out.IntersectRect(a, CRect(10, 0, 20, 10)));  // touching edges only
  EXPECT_TRUE(out.IsRectNull());
  EXPECT_TRUE(out.UnionRect(a, b));
  EXPECT_EQ(out, CRect(0, 0, 20, 20));
  EXPECT_TRUE(out.UnionRect(a, CRect(50, 50, 40, 40)));  // an empty rectangle takes no part
  EXPECT_EQ(out, a);

  CRect c(0, 0, 10, 10);
  // Each edge moves outward, so the width grows by twice the 2 and the height by twice the 3.
  c.InflateRect(2, 3);
  EXPECT_EQ(c, CRect(-2, -3, 12, 13));
  c.OffsetRect(2, 3);
  EXPECT_EQ(c, CRect(0, 0, 14, 16));
  // Under y-up mappings rectangles carry a negative height.
  CRect up(0, 100, 50, 0);
  EXPECT_EQ(up.Height(), -100);
}

TEST(Cp1252, AllBytesRoundTrip) {
  std::string all;
  // Includes the few byte values to which Windows-1252 assigns no character; they too must survive
  // the trip through UTF-8.
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  std::string utf8 = Cp1252ToUtf8(all);
  EXPECT_EQ(Utf8ToCp1252(utf8), all);
  EXPECT_EQ(Cp1252ToUtf8("\x80"), "\xE2\x82\xAC");   // euro sign
  EXPECT_EQ(Cp1252ToUtf8("\xE9"), "\xC3\xA9");       // e acute
  EXPECT_EQ(Cp1252ToUtf8("\x93"), "\xE2\x80\x9C");   // left double quote
  // The three bytes are one character, so one question mark replaces them, not three.
  EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD"), "?");      // not in the code page
}

TEST(CStringTest, FormatAndCompare) {
  CString s;
  s.Format("%.1f|%d|%s", 100.0, -3, "x");
  EXPECT_EQ(s, "100.0|-3|x");
  EXPECT_EQ(CString("Standard").CompareNoCase("STANDARD"), 0);
  EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
  // The same accented letters in lower and upper case in Windows-1252: ignoring case must reach
  // beyond ASCII.
  EXPECT_EQ(CString("\xE9t\xE9").CompareNoCase("\xC9T\xC9"), 0);
  CString p("/usr/share/qvx/QVX20");
  // The last slash is at index 14, so Left(15) keeps the folder with its slash.
  EXPECT_EQ(p.Left(p.ReverseFind('/') + 1), "/usr/share/qvx/");
  EXPECT_EQ(p.Mid(100), "");
  EXPECT_EQ(p.Right(5), "QVX20");
}

class ProfileTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    path = (dir.path() + "/profile.ini").toStdString();
    SetProfilePath(path);
  }
  // The profile path outlives the fixture, so it is detached here, before the temporary folder is
  // deleted with the members.
  void TearDown() override { SetProfilePath({}); }
  QTemporaryDir dir;
  std::string path;
};

TEST_F(ProfileTest, DefaultsFromEmptyFileThenPersistence) {
  EXPECT_EQ(GetProfileInt("Settings", "Length Control", 1), 1);
  EXPECT_EQ(GetProfileInt("Settings", "Midi Device", -1), -1);
  EXPECT_EQ(GetProfileString("Settings", "Title", "Untitled"), "Untitled");

  EXPECT_TRUE(WriteProfileInt("Settings", "Midi Device", 2));
  EXPECT_TRUE(WriteProfileString("WindowLocs", "MainFrm", "0,1,10,20,800,600"));
  // A byte above 127 has to come back from the file unchanged.
  EXPECT_TRUE(WriteProfileString("Settings", "Author", "Ren\xE9"));
  SetProfilePath(path);  // reopen from disk
  EXPECT_EQ(GetProfileInt("Settings", "Midi Device", -1), 2);
  EXPECT_EQ(GetProfileString("WindowLocs", "MainFrm"), "0,1,10,20,800,600");
  EXPECT_EQ(GetProfileString("Settings", "Author"), "Ren\xE9");
  EXPECT_TRUE(DeleteProfileKey("Settings", "Midi Device"));
  EXPECT_EQ(GetProfileInt("Settings", "Midi Device", -1), -1);
}

TEST(SafeSave, ReplacesWholeFileAndKeepsOldOnFailure) {
  QTemporaryDir dir;
  std::string path = (dir.path() + "/song.gxw").toStdString();
  SafeSaveFile(path, {1, 2, 3});
  SafeSaveFile(path, {4, 5});
  EXPECT_EQ(ReadFileBytes(path), (std::vector<std::uint8_t>{4, 5}));
  // The folder does not exist, so nothing can be written there; the check after it shows the
  // earlier song is unaffected.
  EXPECT_THROW(SafeSaveFile(dir.path().toStdString() + "/missing/x.gxw", {1}), CFileException);
  EXPECT_EQ(ReadFileBytes(path), (std::vector<std::uint8_t>{4, 5}));
  try {
    ReadFileBytes(path + ".none");
    FAIL();
  } catch (const CFileException& e) {
    EXPECT_EQ(e.m_strFileName, path + ".none");
  }
  QDir d(dir.path());
  EXPECT_EQ(d.entryList(QDir::Files).size(), 1);  // no temporary left behind
}

// A path is the system's bytes: a name that is not UTF-8 is saved under exactly those bytes,
// and the replaced file keeps its permissions.
TEST(SafeSave, KeepsTheBytesOfTheNameAndThePermissions) {
  QTemporaryDir dir;
  const std::string path = dir.path().toStdString() + "/chanson d'\xE9t\xE9.gxw";  // Latin-1
  SafeSaveFile(path, {1, 2, 3});
  // Set between the two saves, because a save that puts a new file in place of the old one would
  // otherwise bring its own default permissions.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  SafeSaveFile(path, {7});
  EXPECT_TRUE(FileExists(path));
  EXPECT_EQ(ReadFileBytes(path), (std::vector<std::uint8_t>{7}));
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // Qt does not list such a name: the folder is read and emptied by its bytes.
  int files = 0;
  if (DIR* d = ::opendir(dir.path().toStdString().c_str())) {
    while (const dirent* e = ::readdir(d)) files += e->d_name[0] != '.';
    ::closedir(d);
  }
  EXPECT_EQ(files, 1);  // no temporary left behind
  ::unlink(path.c_str());
}

// Keeps each message with the thread it was handled on. Returning w + 1 gives SendMessage an
// answer that can only come from this handler.
struct Recorder : CMessageTarget {
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    received.push_back({m, w});
    onThread = std::this_thread::get_id();
    return static_cast<LRESULT>(w + 1);
  }
  std::vector<std::pair<UINT, WPARAM>> received;
  std::thread::id onThread;
};

TEST(Messages, PostedFromAnotherThreadArrivesOnUiThread) {
  Recorder target;
  // The handle is fetched here on the main thread and copied into the lambda, so the poster never
  // touches the target object.
  std::thread poster([h = target.GetSafeHwnd()] {
    PostMessage(h, 0x5F7, 42, 0);
    PostMessage(h, 0x5F5, 0, 0);
  });
  // Joining first makes sure both posts are queued, so the empty check that follows shows deferred
  // delivery and not a slow thread.
  poster.join();
  EXPECT_TRUE(target.received.empty());  // nothing until the UI thread runs its loop
  QCoreApplication::processEvents();
  ASSERT_EQ(target.received.size(), 2u);
  EXPECT_EQ(target.received[0], (std::pair<UINT, WPARAM>{0x5F7, 42}));
  EXPECT_EQ(target.received[1].first, 0x5F5u);
  EXPECT_EQ(target.onThread, std::this_thread::get_id());
  // A send skips the queue and returns the handler's result at once, 7 + 1.
  EXPECT_EQ(SendMessage(target.GetSafeHwnd(), 1114, 7, 0), 8);
}

TEST(Messages, PostToDeletedTargetIsDropped) {
  auto target = std::make_unique<Recorder>();
  HWND h = target->GetSafeHwnd();
  EXPECT_TRUE(PostMessage(h, 0x5F7, 1, 0));
  // The queued message now refers to a dead handle. Dispatching has to take it off the queue
  // without calling anything, and later posts and sends to that handle report false and 0.
  target.reset();  // gone before delivery
  qvx::DispatchPostedMessages();
  EXPECT_EQ(qvx::PendingMessageCount(), 0u);
  EXPECT_FALSE(PostMessage(h, 0x5F7, 1, 0));
  EXPECT_EQ(SendMessage(h, 0x5F7, 1, 0), 0);
  auto fresh = std::make_unique<Recorder>();
  // Holds even if the new object lands at the freed address, so a late message cannot reach the
  // wrong target.
  EXPECT_NE(fresh->GetSafeHwnd(), h);  // handles are never reused
}

TEST(Threads, PriorityFallsBackAndThreadRuns) {
  std::atomic<bool> ran{false};
  CWorkerThread t;
  // The priority is a wish: the function must run whether or not the system grants it. The flag is
  // atomic because the worker writes it and this thread reads it.
  t.Start([&] { ran = true; }, ThreadPriority::TimeCritical);
  t.Join();
  EXPECT_TRUE(ran);
  EXPECT_FALSE(t.IsRunning());
  DWORD a = timeGetTime();
  Sleep(5);
  // One millisecond less than was asked for is accepted.
  EXPECT_GE(timeGetTime() - a, 4u);
}

// A process without privileges gets the real-time class up to its RLIMIT_RTPRIO, and
// normal scheduling, quietly, where it has none.
TEST(Threads, RealtimeLevelFollowsTheLimit) {
  if (geteuid() != 0) GTEST_SKIP() << "needs to drop privileges in a child";
  // Runs in a forked child so that the lowered limit and the dropped user id do not stick to the
  // test process. The result travels as the exit code: 0 for normal scheduling, the priority
  // itself when granted, 90 when the set-up failed, 91 and 92 when the reported answer and the
  // actual policy disagree.
  auto levelInChild = [](rlim_t limit) {
    const pid_t pid = fork();
    if (pid == 0) {
      rlimit l{};
      getrlimit(RLIMIT_RTPRIO, &l);
      l.rlim_cur = limit;
      // The order matters: the group is changed before the user, because a process that has given
      // up root may no longer change its group. Leaving by _exit avoids running the parent's exit
      // handlers and flushing its buffered output twice.
      if (setrlimit(RLIMIT_RTPRIO, &l) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(90);
      const bool granted = SetCurrentThreadPriority(ThreadPriority::TimeCritical);
      int policy = 0;
      sched_param sp{};
      pthread_getschedparam(pthread_self(), &policy, &sp);
      if (granted) _exit(policy == SCHED_FIFO ? sp.sched_priority : 91);
      _exit(policy == SCHED_OTHER ? 0 : 92);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code and gives -1, which matches no expected level.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(levelInChild(0), 0);
  rlimit hard{};
  getrlimit(RLIMIT_RTPRIO, &hard);
  // A soft limit above the hard one is refused by setrlimit and would end in code 90, so the
  // second case runs only where 10 is allowed. The expected 10 shows the level is held to the
  // limit.
  if (hard.rlim_max == RLIM_INFINITY || hard.rlim_max >= 10) EXPECT_EQ(levelInChild(10), 10);
}

// Posts from a ring arrive in order behind what was posted before, survive the ring, and
// a full ring still delivers.
TEST(Messages, PostRingDeliversInOrder) {
  // A local recorder that hides the one above and keeps only the message and its first parameter.
  struct Recorder : CMessageTarget {
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM) override {
      got.push_back({message, wParam});
      return 0;
    }
    std::vector<std::pair<UINT, WPARAM>> got;
  } target;
  const HWND h = target.GetSafeHwnd();
  {
    CPostRing ring(4);
    // Goes through the ordinary queue before the ring is used, so it must be delivered ahead of
    // the three ring posts; together they make the 4 pending messages.
    PostMessage(h, 0x500, 0, 0);
    std::thread poster([&] {
      for (WPARAM i = 1; i <= 3; ++i) ring.Post(h, 0x501, i, 0);
    });
    poster.join();
    EXPECT_EQ(qvx::PendingMessageCount(), 4u);
    qvx::DispatchPostedMessages();
    ASSERT_EQ(target.got.size(), 4u);
    EXPECT_EQ(target.got[0].first, 0x500u);
    for (WPARAM i = 1; i <= 3; ++i) EXPECT_EQ(target.got[i], (std::pair<UINT, WPARAM>{0x501, i}));
    target.got.clear();
    // Nothing is dispatched inside this block, so the ring fills at four and is destroyed with its
    // messages undelivered. All six must still arrive afterwards.
    for (WPARAM i = 1; i <= 6; ++i) ring.Post(h, 0x502, i, 0);  // two more than it holds
  }
  qvx::DispatchPostedMessages();
  EXPECT_EQ(target.got.size(), 6u);
}

TEST(MessageBox, CapturedTextsAndScriptedAnswers) {
  CCapturingMessageBox boxes;
  // Answers are used up in order: the first box takes IDNO, and the second, with none left,
  // returns IDOK.
  boxes.answers = {IDNO};
  EXPECT_EQ(AfxMessageBox("Save changes?", MB_YESNOCANCEL), IDNO);
  EXPECT_EQ(AfxMessageBox("Done."), IDOK);
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0].text, "Save changes?");
  EXPECT_EQ(boxes.shown[0].type, MB_YESNOCANCEL);
}

// Declares its class name and parent only; the macro that allows creation by name is given to
// Derived alone.
struct Base : CObject {
  QVX_DECLARE_CLASS(Base, CObject)
};
struct Derived : Base {
  QVX_DECLARE_CLASS(Derived, Base)
};
QVX_IMPLEMENT_DYNCREATE(Derived)

TEST(RuntimeClass, NamesKindsAndCreation) {
  Derived d;
  // Asked through a base reference, so the answers must come from the object's real class.
  // IsKindOf follows the chain of parents, whereas IsClass accepts just the exact name.
  const CObject& o = d;
  EXPECT_STREQ(o.GetRuntimeClassName(), "Derived");
  EXPECT_TRUE(o.IsKindOf("Base"));
  EXPECT_TRUE(o.IsKindOf("CObject"));
  EXPECT_FALSE(o.IsClass("Base"));
  auto made = qvx::CreateObjectByName("Derived");
  ASSERT_TRUE(made);
  EXPECT_STREQ(made->GetRuntimeClassName(), "Derived");
  // An unregistered name yields a null pointer, not an exception, so callers have to test the
  // result.
  EXPECT_EQ(qvx::CreateObjectByName("Nope"), nullptr);
}

}  // namespace
