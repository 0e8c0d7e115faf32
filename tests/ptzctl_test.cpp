// ptzctl as an operator and a script run it: argument vector in, exit status, output and the
// requests the camera took out. The camera runs on the real clock, so --wait sees it move.

#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>

#include "sim_fixture.h"

namespace {

using namespace testing_support;

// Runs the built ptzctl program once per case, as a child process against the simulated camera of
// SimTest, and checks what it did. Each Case holds an Invocation, the expected exit status, stdout
// and stderr as wildcard patterns for `matches`, and what the camera must have taken. Small
// helpers build cases by wrapping one another: `prints`, `sends` and `refused` make one, and
// `took`, `answered`, `on` and `with_file` add requests, scripted answers, camera setup or a
// camera file. For each case the fixture builds the simulator from the case's `camera` function,
// and the test seeds the camera's state, adds any scripted answer, writes the camera file under
// kConfigHome, runs `ptzctl` and compares. kConfigHome is shared by every case in one process, and
// TearDown deletes it after each one.
struct Outcome {
    // ptzctl's exit code, or -1 when the child did not exit normally, for example when a signal
    // killed it.
    int status;
    // In terminal mode this holds everything read from the pseudo-terminal plus the stdout file's
    // contents, which stays empty because nothing is redirected to it.
    std::string out;
    std::string err;
};

using Environment = std::vector<std::pair<const char*, std::string>>;

// Cases often build this as a brace list in field order (args, env_user, terminal,
// interrupt_after), so reordering these fields changes what those cases mean.
struct Invocation {
    // Only the arguments after the program name; `ptzctl` puts PTZCTL_PATH in front.
    std::vector<std::string> args;
    const char* env_user = nullptr;   // PTZCTL_USER; unset when null
    bool terminal = false;            // stdout and stderr on one pseudo-terminal, read as `out`
    std::size_t interrupt_after = 0;  // `signal` once the camera has taken this many requests
    Environment env = {};             // more of it; XDG_CONFIG_HOME is a folder of the test's
    rlim_t open_files = 0;            // the soft limit of open files; 0: the test's
    bool hard_limit = false;          // open_files is the hard limit too
    enum class Out { File, FullDisk, Closed } out = Out::File;  // stdout on /dev/full, or closed
    // Sent once interrupt_after is reached; it has no effect while interrupt_after is 0.
    int signal = SIGINT;
    bool nohup = false;  // SIGHUP ignored from the start, as nohup starts a command
};

// The folder ptzctl finds camera files in, one per test process.
const std::string kConfigHome = "/tmp/ptzctl-test-" + std::to_string(getpid());

// Takes `in` by value because it puts the program path in front of args. `camera` is used only to
// wait for requests, so it must not be null when in.interrupt_after is above 0.
Outcome ptzctl(Invocation in, const sim::CameraSim* camera = nullptr) {
    // mkstemp replaces the XXXXXX in place, so these must be writable arrays; 22 characters plus
    // the terminator fit in 24.
    char paths[2][24] = {"/tmp/ptzctl-out-XXXXXX", "/tmp/ptzctl-err-XXXXXX"};
    // Created before the fork so the child can dup2 them onto stdout and stderr. The parent later
    // reads them by path, which survives the child closing its copies.
    const int files[2] = {mkstemp(paths[0]), mkstemp(paths[1])};
    // argv[0] is also the path execv runs.
    in.args.insert(in.args.begin(), PTZCTL_PATH);
    int terminal = -1;
    // forkpty makes the pseudo-terminal the child's stdin, stdout and stderr and gives the parent
    // the other end in `terminal`. A plain fork keeps the test's descriptors until they are
    // redirected below.
    const pid_t pid = in.terminal ? forkpty(&terminal, nullptr, nullptr, nullptr) : fork();
    // Child only: everything up to execv shapes the process ptzctl will run in.
    if (pid == 0) {
        // With a terminal nothing is redirected, so stdout and stderr both go to the
        // pseudo-terminal and `err` stays empty.
        if (!in.terminal) {
            // FullDisk swaps stdout for /dev/full, where every write fails with ENOSPC, matching
            // the message in kFullDisk.
            dup2(in.out == Invocation::Out::FullDisk ? open("/dev/full", O_WRONLY) : files[0], 1);
            dup2(files[1], 2);
        }
        // Runs after the dup2 above, so stdout is closed even though it was first pointed at the
        // temporary file; stderr stays on its file so the failure message can be checked.
        if (in.out == Invocation::Out::Closed) {
            close_range(0, 1, 0);  // stdin too, as a careless daemon's
        }
        // Only what ptzctl opens itself, so that a limit of open files counts it alone.
        close_range(3, ~0U, 0);
        // Example: open_files 8 with hard_limit false sets the soft limit to 8 and keeps the old
        // hard limit, so ptzctl may raise it again. With hard_limit true both become 8 and it
        // cannot.
        if (in.open_files != 0) {
            rlimit limit{};
            getrlimit(RLIMIT_NOFILE, &limit);
            limit.rlim_cur = in.open_files;
            limit.rlim_max = in.hard_limit ? in.open_files : limit.rlim_max;
            setrlimit(RLIMIT_NOFILE, &limit);
        }
        // An ignored signal stays ignored across execv, so the disposition is set both ways.
        // Without SIG_DFL, a runner that ignores SIGHUP would make the hang-up case pass or fail
        // for the wrong reason.
        signal(SIGHUP, in.nohup ? SIG_IGN : SIG_DFL);
        // Unset by default, so a PTZCTL_USER in the test's own environment does not leak in; only
        // the case in CredentialsFromTheEnvironment sets it.
        in.env_user != nullptr ? setenv("PTZCTL_USER", in.env_user, 1) : unsetenv("PTZCTL_USER");
        // ptzctl looks up "--camera lab" under this folder, where TestBody writes lab.toml.
        setenv("XDG_CONFIG_HOME", kConfigHome.c_str(), 1);
        // In the folder of the camera files, where a bare "lab.toml" names the file itself.
        [[maybe_unused]] const int in_folder = chdir((kConfigHome + "/ptzctl").c_str());
        // Applied after the two variables above with overwrite on, so a case's env can replace
        // them too.
        for (const auto& variable : in.env) {
            setenv(variable.first, variable.second.c_str(), 1);
        }
        // The pointers point into in.args, which stays unchanged until execv, so they remain
        // valid.
        std::vector<char*> argv;
        for (auto& a : in.args) {
            argv.push_back(&a[0]);
        }
        // execv needs the list to end with a null pointer.
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the test process's exit handlers and buffered
        // output, and 127 fails any case's expected status.
        _exit(127);
    }
    // Waits up to 5 s for the simulator to record that many requests, so the signal comes while
    // ptzctl is in the middle of its work. A timeout is reported as a failure, but the signal is
    // still sent.
    if (in.interrupt_after > 0) {
        EXPECT_TRUE(camera->wait_for_requests(in.interrupt_after, std::chrono::seconds(5)));
        kill(pid, in.signal);
    }
    // Stays -1 unless the child exited normally.
    Outcome run{-1, "", ""};
    char buffer[4096];
    // Drains the terminal before waitpid: if the child writes more than the terminal buffer holds
    // and nobody reads it, the child blocks and waitpid never returns. The loop ends when read
    // returns 0 or an error, which happens after the child's side closes.
    for (ssize_t n; in.terminal && (n = read(terminal, buffer, sizeof buffer)) > 0;) {
        run.out.append(buffer, static_cast<std::size_t>(n));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A signal death gives -1, so an expected 128 + SIGINT passes only if ptzctl caught the signal
    // and exited with that code itself.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Index 0 is stdout and index 1 is stderr. Each file is read by path after the child has
    // exited, then closed and removed, so nothing stays in /tmp.
    for (int i = 0; i < 2; ++i) {
        (i == 0 ? run.out : run.err) += read_file(paths[i]);
        close(files[i]);
        unlink(paths[i]);
    }
    close(terminal);
    return run;
}

// `text` matches `pattern`, in which each * stands for any run of bytes.
bool matches(const char* pattern, const char* text) {
    // A star first tries to match nothing, then takes one more byte of text and tries again.
    // Example: for "a*c" against "abc", the star fails on "bc", then matches after taking "b".
    // There is no escape for a literal star.
    if (*pattern == '*') {
        return matches(pattern + 1, text) || (*text != '\0' && matches(pattern, text + 1));
    }
    // Outside a star, each byte must match exactly, and the pattern and the text must end
    // together.
    return *pattern == *text && (*text == '\0' || matches(pattern + 1, text + 1));
}

// kChannel, kAbs, kCtrl, kAux and kPresets come from the fixture's header; the expected request
// lists are built from them.
const std::string kHome = kChannel + "/homeposition/goto";
const std::string kFocus = "/ISAPI/System/Video/inputs/channels/1/focus";

// Field order matters because `prints` fills the first five by position; the rest keep these
// defaults unless a helper sets them.
struct Case {
    const char* name;
    Invocation in;
    int status;
    // Matched whole with `matches`: text with no star must equal the output exactly.
    std::string out;  // patterns
    std::string err;
    // Compared in order with what the fixture reports. When empty, only a refused case (status 64)
    // checks that nothing reached the camera.
    std::vector<std::string> sent = {};  // "METHOD target" of each request the camera took
    // Found anywhere in the last body, not matched as a pattern.
    std::string body_has = "";           // in the last of them
    std::string script_path = "";        // answered with `script_body` instead of the camera
    std::string script_body = "";
    // Passed to `answer` together with script_body. With "", every method on script_path gets the
    // script; answered_get limits it to GET, so the PUT that follows still reaches the simulated
    // camera.
    std::string script_method = "";           // the scripted answer's; "": every one
    // Runs on sim::Options before the simulator is built, through PtzctlTest::options.
    void (*camera)(sim::Options&) = nullptr;  // a camera set up otherwise
    std::string file = "";                    // the camera file "lab", when given
    mode_t file_mode = 0600;
};

// Connection options go first, so a subcommand's own options in `args` follow them, as
// ConnectionOptionTwice relies on. env_user stays null.
Invocation cam(std::vector<std::string> args, bool terminal = false) {
    args.insert(args.begin(), {"--host", "127.0.0.1", "--user", kUserPwd});
    return {args, nullptr, terminal};
}

// `home` with a password the camera refuses, after `options`.
Invocation wrong_password(std::vector<std::string> options, bool terminal = false) {
    // The simulated camera refuses "nope", so `home` fails with kRefusal; `options` such as -v
    // come before the command.
    options.insert(options.begin(), {"--host", "127.0.0.1", "--user", "admin:nope"});
    options.push_back("home");
    return {options, nullptr, terminal};
}

// A run that exits with `status` and prints `out` and `err`.
Case prints(const char* name, Invocation in, int status, std::string out, std::string err = "") {
    // Brace initialization by field order; every field after `err` keeps its default.
    return {name, std::move(in), status, std::move(out), std::move(err)};
}

// A run that exits 0, prints nothing and sends `sent`, the last with `body_has` in its body.
Case sends(const char* name, Invocation in, std::vector<std::string> sent,
           std::string body_has = "") {
    // An empty err pattern means stderr must be empty too, so a warning would fail the case.
    Case c = prints(name, std::move(in), 0, "");
    c.sent = std::move(sent);
    c.body_has = std::move(body_has);
    return c;
}

// The camera takes `requests`, "METHOD target" each.
Case took(Case c, std::vector<std::string> requests) {
    // Replaces any list set earlier, including the one `sends` set.
    c.sent = std::move(requests);
    return c;
}

// The camera answers a GET of `path` with `body`.
Case answered(Case c, std::string path, std::string body) {
    // The answer replaces the camera's for this path, with the method limit set by answered_get or
    // left at every method.
    c.script_path = std::move(path);
    c.script_body = std::move(body);
    return c;
}

// The camera answers a GET of `path` with `body`, and other methods itself.
Case answered_get(Case c, std::string path, std::string body) {
    // Set before calling `answered`, which does not touch script_method.
    c.script_method = "GET";
    return answered(std::move(c), std::move(path), std::move(body));
}

// A run refused with exit 64 and its reason.
Case refused(const char* name, Invocation in, const std::string& reason) {
    // 64 is the status TestBody pairs with an empty `sent` to require that the camera got no
    // request at all.
    return prints(name, std::move(in), 64, "", "ptzctl: " + reason + "\n");
}

// The camera file "lab" holds `file`, with `mode`.
Case with_file(Case c, std::string file, mode_t mode = 0600) {
    // Written to <kConfigHome>/ptzctl/lab.toml and set to `mode` before the run; the default 0600
    // is readable by the owner alone.
    c.file = std::move(file);
    c.file_mode = mode;
    return c;
}

// Replaces any camera setup set earlier; to apply two setups, pass a function that calls both, as
// InsecureNamesEachCamera does.
Case on(Case c, void (*camera)(sim::Options&)) {
    c.camera = camera;
    return c;
}

// `in` with at most `files` open files, or with the system letting it raise that.
Invocation open_files(Invocation in, rlim_t files, bool hard) {
    // With `hard` false ptzctl may raise the soft limit up to the old hard limit; with `hard` true
    // it cannot.
    in.open_files = files;
    in.hard_limit = hard;
    return in;
}

// Three cameras at 127.0.0.1 to 127.0.0.3.
void three_cameras(sim::Options& o) {
    o.cameras = 3;
}

// `args` on the cameras at `hosts`, in that order.
Invocation fleet(std::vector<std::string> hosts, std::vector<std::string> args) {
    // Each host adds its own --host, and TestBody counts these to know how many connections and
    // challenged requests to expect.
    std::vector<std::string> given = {"--user", kUserPwd};
    for (const std::string& host : hosts) {
        given.insert(given.end(), {"--host", host});
    }
    given.insert(given.end(), args.begin(), args.end());
    // Only args is set; no PTZCTL_USER, no terminal, no interrupt.
    return {given};
}

// Without a second argument stdout goes to /dev/full; Out::Closed closes stdin and stdout instead.
Invocation with_out(Invocation in, Invocation::Out out = Invocation::Out::FullDisk) {
    in.out = out;
    return in;
}

// The text ptzctl gives for ENOSPC from /dev/full, with exit 74 in HelpOnAFullDisk.
const std::string kFullDisk = "ptzctl: cannot write the output: No space left on device\n";

Invocation with_env(Invocation in, Environment env) {
    in.env = std::move(env);
    return in;
}

// Preset 1's name is not all UTF-8, as a client saving in another encoding leaves it: an "ä", a
// lone byte, a surrogate's bytes and a character cut short. Preset 33's holds a tab, an escape
// and a line feed, which a table shows on its own line.
const std::string kPresetList =
    "<PTZPresetList><PTZPreset><id>1</id>"
    "<presetName>G\xc3\xa4te\xff\xed\xa0\x80\xe2\x82</presetName><enabled>true</enabled>"
    "</PTZPreset><PTZPreset><id>33</id><presetName>Dock \"2\"\t\x1b\n</presetName><enabled>false"
    "</enabled></PTZPreset></PTZPresetList>";

// One row of the watch table for the position TestBody sets; the leading star matches the time
// column, which changes from run to run.
const std::string kSample =
    "*    89.500   200.250        1.500     29000        48           0.500         1.500\n";
// The JSON after absoluteZoom for the same seeded position, so it must change whenever TestBody's
// position values change.
const std::string kJsonTail =
    "\"focus\":29000,\"focalLen\":48,\"horizontalSpeed\":0.5,\"verticalSpeed\":1.5}\n";
// The body `stop` sends, with all three speeds at 0.
const std::string kZeros = "<pan>0</pan>\n\t<tilt>0</tilt>\n\t<zoom>0</zoom>\n";
// Contains control bytes: a stdout redirected to a file must get them unchanged, and a terminal
// must get them shown as \x escapes, as the two `get` cases expect.
const char* const kProbe = "<a>\x1b[2J\r</a>";
// No line end here, so terminal cases can add "\r\n" and colour codes around it while the others
// add "\n".
const std::string kRefusal = "ptzctl: home: camera refused: Invalid Operation (badAuthorization)";
const std::string kMomentary = kChannel + "/momentary";
// Printed as a warning with exit 0 when the momentary PUT gets this notSupport answer; ptzctl then
// sends a continuous move and a stop, which is where the two kCtrl PUTs come from.
const std::string kNoMomentary =
    "ptzctl: move: the camera takes no momentary move (camera refused: Invalid Operation "
    "(notSupport)); moving continuously and stopping after the time\n";

// Patrol 2 with two steps and a name containing quotes, used to check JSON escaping and that
// `patrol set` keeps the name the camera already has.
const std::string kYardPatrol =
    "<PTZPatrolList><PTZPatrol><id>2</id><enabled>true</enabled><patrolName>Yard \"2\""
    "</patrolName><PatrolSequenceList><PatrolSequence><presetID>5</presetID><seqSpeed>40"
    "</seqSpeed><delay>3</delay></PatrolSequence><PatrolSequence><presetID>7</presetID>"
    "<seqSpeed>1</seqSpeed><delay>0</delay></PatrolSequence></PatrolSequenceList>"
    "</PTZPatrol></PTZPatrolList>";

// Each element becomes one run of ExitsAndPrintsAsDocumented. Expected positions come from the
// state TestBody seeds: for example, move-by 170 from azimuth 200.25 reaches 370.25, which
// MoveByWaits expects as 10.25, and 560.25 less 360 is the current 200.25.
const Case kCases[] = {
    prints("Position", cam({"position"}), 0,
           "elevation        89.5\nazimuth          200.25\nabsoluteZoom     1.5\n"
           "focus            29000\nfocalLen         48\nhorizontalSpeed  0.5\n"
           "verticalSpeed    1.5\n"),
    on(prints("PositionJsonOfALeanCamera", cam({"position", "--json"}), 0,
              "{\"elevation\":89.5,\"azimuth\":200.25,\"absoluteZoom\":1.5,\"focus\":29000,"
              "\"focalLen\":null,\"horizontalSpeed\":null,\"verticalSpeed\":null}\n"),
       [](sim::Options& o) { o.firmware.position_answer = sim::Firmware::PositionAnswer::Lean; }),
    on(took(prints("PositionOfOlderFirmware", cam({"position"}), 0,
                   "elevation        89.5\nazimuth          200.3\nabsoluteZoom     1.5\n"),
            {"GET " + kAbs, "GET " + kChannel + "/status"}),
       [](sim::Options& o) { o.firmware.position_answer = sim::Firmware::PositionAnswer::Legacy; }),
    on(prints("GotoOnOlderFirmware", cam({"goto", "--azimuth", "1"}), 10, "",
              "ptzctl: goto: the answer is not a status of OK (HTTP 404)\n"),
       [](sim::Options& o) { o.firmware.position_answer = sim::Firmware::PositionAnswer::Legacy; }),
    sends("GotoSendsTheAxesAndTheValuesGiven",
          cam({"goto", "--elevation", "5", "--azimuth", "90.5", "--focus", "100", "--hspeed", "2"}),
          {"GET " + kAbs, "PUT " + kAbs},
          "<elevation>5.000000</elevation>\n\t<azimuth>90.500000</azimuth>\n\t<absoluteZoom>"
          "1.500000</absoluteZoom>\n\t<focus>100</focus>\n\t<horizontalSpeed>2.000000"
          "</horizontalSpeed>\n</PTZAbsoluteEx>"),
    answered(prints("GotoSendsNothingAfterABadAnswer", cam({"goto", "--azimuth", "1"}), 2, "",
                    "ptzctl: goto: the answer is not XML\n"),
             kAbs, "x"),
    sends("MoveForIsOneMomentaryMove", cam({"move", "5", "-3", "1", "--for", "0.1"}),
          {"PUT " + kMomentary}, "<zoom>1</zoom>\n\t<Momentary>\n\t\t<duration>100</duration>"),
    took(answered(prints("MoveForFallsBackToContinuous",
                         cam({"move", "5", "-3", "1", "--for", "0.1"}), 0, "", kNoMomentary),
                  kMomentary,
                  sim::response_status(kMomentary, 4, "Invalid Operation", "notSupport")),
         {"PUT " + kMomentary, "PUT " + kCtrl, "PUT " + kCtrl}),
    // A refusal of the asker is no camera without momentary moves: nothing more is sent.
    on(took(prints("MoveForOnAPtzHeldByAnotherUser", cam({"move", "5", "-3", "1", "--for", "0.1"}),
                   10, "",
                   "ptzctl: move: camera refused: the PTZ is held by a user of higher priority "
                   "(ptzOccupiedPriority)\n"),
            {"PUT " + kMomentary}),
       [](sim::Options& o) { o.firmware.occupied = true; }),
    prints(
        "MoveForWithCredentialsRefused",
        {{"--host", "127.0.0.1", "--user", "admin:wrong", "move", "5", "0", "0", "--for", "0.1"}},
        10, "", "ptzctl: move: camera refused: Invalid Operation (badAuthorization)\n"),
    took(answered(
             prints("MoveForOnALockedAccount", cam({"move", "5", "0", "0", "--for", "0.1"}), 10, "",
                    "ptzctl: move: camera refused: Unauthorized; the account is locked for "
                    "1800 s\n"),
             kMomentary,
             "<userCheck><statusValue>401</statusValue><statusString>Unauthorized"
             "</statusString><lockStatus>lock</lockStatus><unlockTime>1800</unlockTime>"
             "</userCheck>"),
         {"PUT " + kMomentary}),
    took(answered(prints("MoveForInterruptedStopsTheCamera",
                         {cam({"move", "5", "-3", "1", "--for", "10"}).args, nullptr, false, 2},
                         128 + SIGINT, "", kNoMomentary),
                  kMomentary,
                  sim::response_status(kMomentary, 4, "Invalid Operation", "notSupport")),
         {"PUT " + kMomentary, "PUT " + kCtrl, "PUT " + kCtrl}),
    sends("FocusForStopsAfterTheTime", cam({"focus", "near", "--speed", "20", "--for", "0.1"}),
          {"PUT " + kFocus, "PUT " + kFocus}, "<focus>0</focus>"),
    // The operator's connection lost: the lens stops, unless nohup keeps the command going.
    [] {
        // interrupt_after 1: the signal comes once the camera has taken the focus start, well
        // before the 10 s run out.
        Invocation in{cam({"focus", "far", "--for", "10"}).args, nullptr, false, 1};
        in.signal = SIGHUP;
        // 128 + SIGHUP is the status ptzctl must choose itself after stopping the lens. The second
        // PUT is that stop.
        Case c = took(prints("FocusForHungUpStopsTheLens", in, 128 + SIGHUP, ""),
                      {"PUT " + kFocus, "PUT " + kFocus});
        // Set directly because neither `took` nor `prints` takes a body; the last body is the
        // stop, with focus 0.
        c.body_has = "<focus>0</focus>";
        return c;
    }(),
    [] {
        // Only 0.5 s, so the ignored hang-up leaves a short run that ends on its own with status
        // 0.
        Invocation in{cam({"focus", "far", "--for", "0.5"}).args, nullptr, false, 1};
        in.signal = SIGHUP;
        // The child starts with SIGHUP ignored, so the signal sent after the first request does
        // nothing and both PUTs still come from the timed run.
        in.nohup = true;
        // Same two requests as the hang-up case, but with exit 0: the stop comes at the end of the
        // time, not from the signal.
        return took(prints("FocusForUnderNohupRunsItsTime", in, 0, ""),
                    {"PUT " + kFocus, "PUT " + kFocus});
    }(),
    sends("FocusNearAtItsSpeed", cam({"focus", "near", "--speed", "20"}), {"PUT " + kFocus},
          "<focus>-20</focus>"),
    sends("IrisOpensAtHalfSpeed", cam({"iris", "open"}),
          {"PUT /ISAPI/System/Video/inputs/channels/1/iris"}, "<iris>50</iris>"),
    sends("FocusAutoIsOnePush", cam({"focus", "auto"}),
          {"PUT " + kChannel + "/onepushfoucs/start"}),
    took(sends("PatrolSetStepsWithTheirDefaults",
               cam({"patrol", "set", "2", "--step", "1:40:2", "7", "--name", "Yard", "--disabled"}),
               {},
               "<enabled>false</enabled>\n\t<id>2</id>\n\t<patrolName>Yard</patrolName>\n\t<Patrol"
               "SequenceList>\n\t\t<PatrolSequence>\n\t\t\t<presetID>1</presetID>\n\t\t\t<seq"
               "Speed>40</seqSpeed>\n\t\t\t<delay>2</delay>\n\t\t</PatrolSequence>\n\t\t<Patrol"
               "Sequence>\n\t\t\t<presetID>7</presetID>\n\t\t\t<seqSpeed>30</seqSpeed>\n\t\t\t"
               "<delay>15</delay>"),
         {"GET " + kChannel + "/capabilities", "PUT " + kChannel + "/patrols/2"}),
    took(
        prints("PatrolOfASpecialPresetRefused", cam({"patrol", "set", "2", "--step", "33"}), 10, "",
               "ptzctl: patrol set: Please input patrol steps of presets of 1 or more, none of "
               "them special.\n"),
        {"GET " + kChannel + "/capabilities", "GET " + kChannel + "/patrols"}),
    refused("PatrolStepNotNumbers", cam({"patrol", "set", "2", "--step", "1:x"}),
            "--step: 1:x: PRESET[:SPEED[:DWELL]], whole numbers"),
    refused("PatrolStepOfFourParts", cam({"patrol", "set", "2", "--step", "1:2:3:4"}),
            "--step: 1:2:3:4: PRESET[:SPEED[:DWELL]], whole numbers"),
    refused("FocusSpeedZero", cam({"focus", "near", "--speed", "0"}), "--speed: takes 1 to 100: 0"),
    prints("PatrolListOfARealCamerasSlots", cam({"patrol", "list"}), 0,
           "   1  1 (disabled): -\n   2  2 (disabled): -\n   3  3 (disabled): -\n"
           "   4  4 (disabled): -\n"),
    prints("PatternListJson", cam({"pattern", "list", "--json"}), 0,
           "[{\"id\":1,\"enabled\":false},{\"id\":2,\"enabled\":false},{\"id\":3,\"enabled\":"
           "false},{\"id\":4,\"enabled\":false}]\n"),
    answered(
        prints("PatrolListJson", cam({"patrol", "list", "--json"}), 0,
               "[{\"id\":2,\"name\":\"Yard \\\"2\\\"\",\"enabled\":true,\"steps\":[{\"preset\":5,"
               "\"speed\":40,\"dwell_seconds\":3},{\"preset\":7,\"speed\":1,\"dwell_seconds\":0}]}]"
               "\n"),
        kChannel + "/patrols", kYardPatrol),
    // Saved without --name, a patrol keeps the camera's name for it, or takes its number.
    took(answered(sends("PatrolSetKeepsItsName", cam({"patrol", "set", "2", "--step", "5"}), {},
                        "<patrolName>Yard \"2\"</patrolName>"),
                  kChannel + "/patrols", kYardPatrol),
         {"GET " + kChannel + "/capabilities", "GET " + kChannel + "/patrols",
          "PUT " + kChannel + "/patrols/2"}),
    answered(sends("PatrolSetNamesANewOneByItsNumber", cam({"patrol", "set", "3", "--step", "5"}),
                   {}, "<patrolName>3</patrolName>"),
             kChannel + "/patrols", kYardPatrol),
    prints("PatternList", cam({"pattern", "list"}), 0,
           "   1  empty\n   2  empty\n   3  empty\n   4  empty\n"),
    sends("PatternRecordStart", cam({"pattern", "record-start", "3"}),
          {"PUT " + kChannel + "/patterns/3/recordstart"}),
    prints("ParkShow", cam({"park", "show"}), 0, "off after 5 s: autoscan\n"),
    answered(prints("ParkShowJson", cam({"park", "show", "--json"}), 0,
                    "{\"enabled\":true,\"seconds\":60,\"kind\":\"patrol\",\"number\":2}\n"),
             kChannel + "/parkaction",
             "<ParkAction><enabled>true</enabled><Parktime>60</Parktime><Action><ActionType>patrol"
             "</ActionType><ActionNum>2</ActionNum></Action></ParkAction>"),
    took(
        sends("ParkSetOff",
              cam({"park", "set", "--seconds", "30", "--kind", "patrol", "--number", "2", "--off"}),
              {},
              "<enabled>false</enabled>\n\t<Parktime>30</Parktime>\n\t<Action>\n\t\t<Action"
              "Type>patrol</ActionType>\n\t\t<ActionNum>2</ActionNum>"),
        {"GET " + kChannel + "/capabilities", "PUT " + kChannel + "/parkaction"}),
    took(prints("ParkTimePastTheCamerasRange",
                cam({"park", "set", "--seconds", "721", "--kind", "preset", "--number", "1"}), 10,
                "", "ptzctl: park set: Please input a park time of 5 to 720 seconds.\n"),
         {"GET " + kChannel + "/capabilities"}),
    on(prints("FocusOnAPtzHeldByAnotherUser", cam({"focus", "near"}), 10, "",
              "ptzctl: focus near: camera refused: the PTZ is held by a user of higher priority "
              "(ptzOccupiedPriority)\n"),
       [](sim::Options& o) { o.firmware.occupied = true; }),
    sends("Stop", cam({"stop"}), {"PUT " + kCtrl}, kZeros),
    sends("LightOn", cam({"light", "on"}), {"PUT " + kAux}, "<status>on</status>\n\t<type>LIGHT"),
    sends("WiperOff", cam({"wiper", "off"}), {"PUT " + kAux},
          "<status>off</status>\n\t<type>WIPER"),
    sends("FanOn", cam({"fan", "on"}), {"PUT " + kAux}, "<status>on</status>\n\t<type>FAN"),
    sends("CenterHalvesRoundUp", cam({"center", "0.5", "0.2"}), {"PUT " + kChannel + "/position3D"},
          "<positionX>128</positionX>\n\t\t<positionY>204</positionY>\n\t</EndPoint>"),
    sends("ZoomBoxCornersInOrder", cam({"zoom-box", "0.25", "0.2", "0.5", "0.6"}),
          {"PUT " + kChannel + "/position3D"},
          "<positionX>64</positionX>\n\t\t<positionY>204</positionY>\n\t</StartPoint>\n\t"
          "<EndPoint>\n\t\t<positionX>128</positionX>\n\t\t<positionY>102</positionY>"),
    prints("MoveByWaits", cam({"move-by", "--azimuth", "170", "--wait"}), 0,
           "reached: elevation 89.5, azimuth 10.25, absoluteZoom 1.5\n"),
    answered(prints("GetExactIntoAFile", cam({"get", "/probe"}), 0, kProbe), "/probe", kProbe),
    answered(
        prints("GetEscapedOnATerminal", cam({"get", "/probe"}, true), 0, "<a>\\x1b[2J\\x0d</a>"),
        "/probe", kProbe),
    answered(prints("GetRefusedPrintsTheAnswerAndExits10", cam({"get", "/probe"}), 10,
                    sim::response_status("/probe", 4, "Invalid Operation", "notSupport"),
                    "ptzctl: get: camera refused: Invalid Operation (notSupport)\n"),
             "/probe", sim::response_status("/probe", 4, "Invalid Operation", "notSupport")),
    answered(prints("GetNotXml", cam({"get", "/probe"}), 2, "hello",
                    "ptzctl: get: the answer is not XML\n"),
             "/probe", "hello"),
    prints("RefusedConnectionSaysWhy", {{"--host", kDeadAddress, "--user", kUserPwd, "get", "/x"}},
           1, "",
           "ptzctl: get: Failed to connect to 127.0.0.99 port 80 after * ms: Couldn't connect to "
           "server\n"),
    // A bracketed IPv6 address, with its interface as a link-local one needs, reaches a camera
    // on IPv6, through the Digest exchange.
    on(sends("BracketedIpv6Host", {{"--host", "[::1%lo]", "--user", kUserPwd, "home"}},
             {"PUT " + kHome}),
       [](sim::Options& o) { o.address = "::1"; }),
    // A name in other letters reaches the resolver in its ASCII form, by the locale's letters.
    prints("HostNameInOtherLetters",
           with_env({{"--host", "kamera-\xc3\xa4.local", "--user", kUserPwd, "home"}},
                    {{"LC_ALL", "C.UTF-8"}}),
           1, "", "ptzctl: home: Could not resolve host: xn--kamera--cxa.local\n"),
    sends("CredentialsFromTheEnvironment", {{"--host", "127.0.0.1", "home"}, kUserPwd},
          {"PUT " + kHome}),
    prints("WrongPasswordInOneLine", wrong_password({}), 10, "", kRefusal + "\n"),
    prints("WrongPasswordVerbose", wrong_password({"-v"}), 10, "",
           "ptzctl: [reset_position] Fail to get node name in xml, response data: <?xml*"
           "</ResponseStatus>\n.\n" +
               kRefusal + "\n"),
    prints("WrongPasswordRedOnATerminal", wrong_password({}, true), 10,
           "\x1b[31m" + kRefusal + "\x1b[0m\r\n"),
    prints("NoColorOnATerminalWithNoColor", with_env(wrong_password({}, true), {{"NO_COLOR", "1"}}),
           10, kRefusal + "\r\n"),
    prints("WaitComparesAzimuthRoundTheCircle", cam({"goto", "--azimuth", "560.25", "--wait"}), 0,
           "reached: azimuth 200.25\n"),
    prints("WaitReachedOnATerminal", cam({"goto", "--azimuth", "202", "--wait"}, true), 0,
           "*\r\x1b[Kreached: azimuth 202\r\n"),
    // The camera zooms to 32 at most: 0.3 away is not there.
    prints("WaitSettledElsewhere", cam({"goto", "--zoom", "32.3", "--wait"}), 4, "",
           "ptzctl: settled elsewhere: absoluteZoom 32 (target 32.3)\n"),
    // A camera at rest 0.5 degrees short has not reached the target, which is 0.1 away at most.
    answered_get(
        prints("WaitReachesOnlyWithinTheTolerance", cam({"goto", "--azimuth", "20.25", "--wait"}),
               4, "", "ptzctl: settled elsewhere: azimuth 19.75 (target 20.25)\n"),
        kAbs,
        "<PTZAbsoluteEx><elevation>0</elevation><azimuth>19.75</azimuth><absoluteZoom>1"
        "</absoluteZoom></PTZAbsoluteEx>"),
    prints("WaitTimedOut", cam({"goto", "--azimuth", "20.25", "--wait", "--timeout", "0.2"}), 5, "",
           "ptzctl: timed out after 0.2 s: azimuth * (target 20.25)\n"),
    prints("HomeWaitReaches", cam({"home", "--wait"}), 0,
           "reached: elevation 89.5, azimuth 201, absoluteZoom 1.5\n"),
    sends("ZoomResetSendsTheZoomAlone", cam({"zoom-reset"}), {"PUT " + kAbs},
          "version=\"2.0\">\n\t<absoluteZoom>1.000000</absoluteZoom>\n</PTZAbsoluteEx>"),
    took(prints("Watch", cam({"watch", "--count", "2", "--interval", "0.05"}), 0,
                "        t elevation   azimuth absoluteZoom     focus  focalLen horizontalSpeed "
                "verticalSpeed\n" +
                    kSample + kSample),
         {"GET " + kAbs, "GET " + kAbs}),
    // Output lost is a failure, and a watch ends at the first round it cannot write.
    prints("HelpOnAFullDisk", with_out({{"--help"}}), 74, "", kFullDisk),
    // Closed, they are no file of libcurl's or the engine's, which would take the output.
    took(prints("WatchWithoutStdinAndStdout",
                with_out(cam({"watch", "--count", "3"}), Invocation::Out::Closed), 74, "",
                "ptzctl: cannot write the output: Bad file descriptor\n"),
         {"GET " + kAbs}),
    prints("WatchJson", cam({"watch", "--count", "1", "--json"}), 0,
           "{\"t\":*,\"elevation\":89.5,\"azimuth\":200.25,\"absoluteZoom\":1.5," + kJsonTail),
    on(prints("ManyCamerasEachLineNamesItsCamera", fleet({"127.0.0.3", "127.0.0.1"}, {"position"}),
              0,
              "127.0.0.3: elevation        0\n127.0.0.3: azimuth          0\n*"
              "127.0.0.1: elevation        89.5\n127.0.0.1: azimuth          200.25\n*"
              "127.0.0.1: verticalSpeed    1.5\n"),
       three_cameras),
    on(prints("ManyCamerasJsonNamesItsCamera",
              fleet({"127.0.0.1", "127.0.0.2"}, {"position", "--json"}), 0,
              "{\"camera\":\"127.0.0.1\",\"elevation\":89.5,*}\n"
              "{\"camera\":\"127.0.0.2\",\"elevation\":0,*}\n"),
       three_cameras),
    // Two fail, each its own way: the status is the first one's in the order given, not the
    // last's. The fleet holds its own addresses alone: 127.0.0.99 is where no camera is.
    on(with_file(
           prints("ManyCamerasExitWithTheFirstFailure",
                  fleet({"127.0.0.2"}, {"--camera", "lab", "--host", kDeadAddress, "home"}), 10, "",
                  "ptzctl: lab: home: camera refused: Invalid Operation (notSupport)\n"
                  "ptzctl: 127.0.0.99: home: Failed to connect to 127.0.0.99 port 80 after * ms: "
                  "Couldn't connect to server\n"),
           "host = \"127.0.0.3\"\nchannel = 9\n"),
       three_cameras),
    on(prints("ManyCamerasWatchedInTheSameRound",
              fleet({"127.0.0.2", "127.0.0.1"}, {"watch", "--count", "2", "--json"}), 0,
              "{\"camera\":\"127.0.0.2\",\"t\":*}\n{\"camera\":\"127.0.0.1\",\"t\":*}\n"
              "{\"camera\":\"127.0.0.2\",\"t\":*}\n{\"camera\":\"127.0.0.1\",\"t\":*}\n"),
       three_cameras),
    // The table's columns start after the longest camera's name, the header's too.
    on(with_file(
           prints("ManyCamerasWatchedInColumns",
                  fleet({"127.0.0.2", "127.0.0.1"}, {"--camera", "lab", "watch", "--count", "1"}),
                  0,
                  "                   t elevation*\n127.0.0.2:     0.*\n"
                  "127.0.0.1:     0.*\nlab:           0.*\n"),
           "host = \"127.0.0.3\"\n"),
       three_cameras),
    // A connection a camera: ptzctl raises a low limit of open files as far as it needs, and says
    // so when the system lets it go no further.
    on(prints("ManyCamerasAboveTheOpenFilesLimit",
              open_files(fleet({"127.0.0.1", "127.0.0.2", "127.0.0.3"}, {"position", "--json"}), 8,
                         false),
              0,
              "{\"camera\":\"127.0.0.1\",*}\n{\"camera\":\"127.0.0.2\",*}\n{\"camera\":\"127.0.0."
              "3\",*}\n"),
       three_cameras),
    on(prints("ManyCamerasAboveTheHardOpenFilesLimit",
              open_files(fleet({"127.0.0.1", "127.0.0.2", "127.0.0.3"}, {"position"}), 8, true), 1,
              "127.0.0.1: elevation*",
              "ptzctl: warning: 3 cameras want about 35 open files, and this process may open 8 "
              "(ulimit -Hn): the cameras past it will fail to connect\n"
              "ptzctl: 127.0.0.2: position: *\nptzctl: 127.0.0.3: position: *\n"),
       three_cameras),
    prints("EngineBeyondTheHardOpenFilesLimit",
           open_files({{"--host", "127.0.0.1", "--user", kUserPwd, "position"}}, 4, true), 71, "",
           "ptzctl: out of memory, or of open files (ulimit -n)\n"),
    on(took(prints("ManyCamerasInterruptedAllStop",
                   {fleet({"127.0.0.1", "127.0.0.2"}, {"move", "5", "0", "0", "--for", "10"}).args,
                    nullptr, false, 2},
                   128 + SIGINT, ""),
            {"PUT " + kMomentary, "PUT " + kMomentary, "PUT " + kCtrl, "PUT " + kCtrl}),
       three_cameras),
    on(with_file(prints("ManyCamerasFromFilesAndHosts",
                        fleet({"127.0.0.2"},
                              {"--camera", "lab", "--host", "127.0.0.3", "caps", "--json"}),
                        0,
                        "{\"camera\":\"127.0.0.2\",*}\n{\"camera\":\"lab\",*}\n"
                        "{\"camera\":\"127.0.0.3\",*}\n"),
                 "host = \"127.0.0.1\"\n"),
       three_cameras),
    refused("ManyCamerasNoneContactedBeforeEveryFileIsRead",
            fleet({"127.0.0.1"}, {"--camera", "nope", "home"}),
            "*/ptzctl/nope.toml was not readable (missing?)"),
    prints("WatchEndsOnCtrlC", {cam({"watch", "--json"}).args, nullptr, false, 1}, 0,
           "{\"t\":*}\n"),
    on(took(prints("HttpsTrustingTheCaFile",
                   {{"--host", "localhost", "--user", kUserPwd, "--https", "--ca-file",
                     cert("test-ca.pem"), "stop"}},
                   0, ""),
            {"PUT " + kCtrl}),
       [](sim::Options& o) { serve_https(o, "localhost"); }),
    on(prints("InsecureWarnsEachTime",
              {{"--host", "localhost", "--user", kUserPwd, "--https", "--insecure", "stop"}}, 0, "",
              "ptzctl: warning: --insecure: the camera's certificate is not checked*\n"),
       [](sim::Options& o) { serve_https(o, "self-signed"); }),
    on(prints("InsecureNamesEachCamera",
              fleet({"127.0.0.2", "127.0.0.1"}, {"--https", "--insecure", "stop"}), 0, "",
              "ptzctl: 127.0.0.2: warning: --insecure: *\n"
              "ptzctl: 127.0.0.1: warning: --insecure: *\n"),
       [](sim::Options& o) {
           // HTTPS with a certificate no trusted authority signed, so only --insecure lets the
           // fleet connect.
           serve_https(o, "self-signed");
           // Adds the second and third cameras, on the same HTTPS setup, for the two hosts of the
           // fleet.
           three_cameras(o);
       }),
    on(sends("PortOfItsOwn", cam({"--port", "8080", "stop"}), {"PUT " + kCtrl}),
       [](sim::Options& o) { o.port = 8080; }),
    answered(prints("PresetListMarksTheSpecial", cam({"preset", "list"}), 0,
                    "   1  G\xc3\xa4te\\xff\\xed\\xa0\\x80\\xe2\\x82\n"
                    "  33  Dock \"2\"\\x09\\x1b\\x0a (disabled) (special)\n"),
             kPresets, kPresetList),
    answered(prints("PresetListJson", cam({"preset", "list", "--json"}), 0,
                    "[{\"id\":1,\"name\":\"G\xc3\xa4te\\ufffd\\ufffd\\ufffd\\ufffd\\ufffd\","
                    "\"enabled\":true,\"special\":false},{\"id\":33,\"name\":\"Dock \\\"2\\\""
                    "\\u0009\\u001b\\u000a\",\"enabled\":false,\"special\":true}]\n"),
             kPresets, kPresetList),
    answered(prints("PresetListWithoutCapabilities", cam({"preset", "list", "--json"}), 0,
                    "[{\"id\":1,\"name\":\"Gate\",\"enabled\":true},{\"id\":33,\"name\":"
                    "\"Auto-flip\",\"enabled\":true}]\n"),
             kChannel + "/capabilities", "<html/>"),
    sends("PresetSetNamedByItsNumber", cam({"preset", "set", "4"}),
          {"GET " + kChannel + "/capabilities", "PUT " + kPresets + "/4"},
          "<presetName>Preset 4</presetName>"),
    took(refused("PresetSetSpecialNumber", cam({"preset", "set", "105", "Dock"}),
                 "preset set: 105 is a special preset of the camera, which runs one of its "
                 "functions; take another number"),
         {"GET " + kChannel + "/capabilities"}),
    took(refused("PresetSetNameTooLong", cam({"preset", "set", "5", std::string(33, 'n')}),
                 "preset set: the name is 33 bytes long; the camera takes at most 32"),
         {"GET " + kChannel + "/capabilities"}),
    prints("PresetGotoWaitReaches", cam({"preset", "goto", "1", "--wait"}), 0,
           "reached: elevation 10, azimuth 20, absoluteZoom 2\n"),
    sends("PresetRemove", cam({"preset", "remove", "1"}), {"DELETE " + kPresets + "/1"}),
    prints("Capabilities", cam({"caps", "--json"}), 0,
           "{\"azimuth\":[0,360],\"elevation\":[-90,90],\"zoom\":[1,32],\"pan\":[-100,100],"
           "\"tilt\":[-100,100],\"zoom_speed\":[-100,100],\"max_presets\":300,"
           "\"max_preset_name_length\":32,\"special_presets\":[33,34,35,36,37,38,39,40,41,42,43,"
           "44,45,46,90,92,93,94,95,96,97,98,99,100,101,102,103,104,105],\"position3d\":true,"
           "\"aux\":[\"LIGHT\",\"WIPER\",\"FAN\"],\"max_patrols\":8,\"max_patterns\":4,"
           "\"park_seconds\":[5,720],\"park_actions\":[\"autoscan\",\"framescan\",\"randomscan\","
           "\"patrol\",\"pattern\",\"preset\",\"panoramascan\",\"tiltscan\"]}\n"),
    on(prints("SparseCapabilities", cam({"caps"}), 0,
              "azimuth                 0 to 360\nelevation               -90 to 90\n"
              "zoom                    -\npan                     -\ntilt                    -\n"
              "zoom_speed              -\nmax_presets             -\n"
              "max_preset_name_length  -\nspecial_presets         -\nposition3d              -\n"
              "aux                     -\nmax_patrols             -\nmax_patterns            -\n"
              "park_seconds            -\npark_actions            -\n"),
       [](sim::Options& o) { o.firmware.sparse_capabilities = true; }),
    prints("HttpsFromTheEnvironmentInWords", with_env(cam({"home"}), {{"PTZCTL_HTTPS", "yes"}}), 1,
           "",
           "ptzctl: home: Failed to connect to 127.0.0.1 port 443 after * ms: Couldn't connect "
           "to server\n"),
    refused("HttpsFromTheEnvironmentNotAWord", with_env(cam({"home"}), {{"PTZCTL_HTTPS", "maybe"}}),
            "PTZCTL_HTTPS: takes true or false: maybe"),
    sends("FlagBeatsTheEnvironment", with_env(cam({"home"}), {{"PTZCTL_HOST", "127.0.0.99"}}),
          {"PUT " + kHome}),
    on(with_file(sends("CameraFileBeatsTheEnvironment",
                       with_env({{"--camera", "lab", "home"}}, {{"PTZCTL_CHANNEL", "1"}}),
                       {"PUT /ISAPI/PTZCtrl/channels/2/homeposition/goto"}),
                 "# the lab's\nhost = \"127.0.0.1\"  # camera\nuser = \"admin:password\"\n"
                 "channel = 2\nhttps = false\ninsecure = false\n"),
       [](sim::Options& o) { o.channels = 2; }),
    // Written as some Windows editors write: a byte-order mark first, CRLF at the lines' ends.
    with_file(
        sends("CameraFileByPathEndingInToml", {{"--camera", "lab.toml", "home"}}, {"PUT " + kHome}),
        "\xef\xbb\xbfhost = \"127.0.0.1\"\r\nuser = \"admin:password\"\r\n"),
    with_file(
        sends("CommandLineBeatsTheCameraFile", cam({"--camera", "lab", "home"}), {"PUT " + kHome}),
        "host = \"127.0.0.99\"\nuser = \"admin:wrong\"\n"),
    // TOML's escapes in a string stand for their characters, another backslash for itself; a
    // string in single quotes stands as it is.
    on(with_file(
           sends("CameraFileEscapesInAString", {{"--camera", "lab", "home"}}, {"PUT " + kHome}),
           "host = '127.0.0.1'\nuser = \"admin:p\\u00e4\\\"s\\\\w\\U0001F600\\q\"\n"),
       [](sim::Options& o) { o.password = "p\u00e4\"s\\w\U0001F600\\q"; }),
    with_file(refused("CameraFileTextAfterAString", {{"--camera", "lab", "home"}},
                      "*/ptzctl/lab.toml:1: host: takes a string in quotes"),
              "host = \"127.0.0.1\" x\n"),
    with_file(refused("CameraFileNulInAString", {{"--camera", "lab", "home"}},
                      "*/ptzctl/lab.toml:1: host: holds \\u0000, which no option takes"),
              "host = \"127.0.0.1\\u0000.x\"\n"),
    with_file(refused("CameraFileKeyGivenTwice", {{"--camera", "lab", "home"}},
                      "*/ptzctl/lab.toml:2: host given twice"),
              "host = \"127.0.0.1\"\nhost = \"127.0.0.2\"\n"),
    // The key is echoed, its control bytes shown rather than sent to the terminal.
    with_file(refused("CameraFileUnknownKey", {{"--camera", "lab", "home"}},
                      "*/ptzctl/lab.toml:1: unknown key ho\\x1b]0;x\\x07ts"),
              "ho\x1b]0;x\ats = \"127.0.0.1\"\n"),
    with_file(refused("CameraFileBadValue", {{"--camera", "lab", "home"}},
                      "*/ptzctl/lab.toml:2: port: takes 1 to 65535: 70000"),
              "\nport = 70000\n"),
    with_file(refused("CameraFileStringForANumber", {{"--camera", "lab", "home"}},
                      "*/ptzctl/lab.toml:1: port: takes a whole number"),
              "port = \"80\"\n"),
    with_file(refused("CameraFileNotToml", {{"--camera", "lab", "home"}},
                      "*/ptzctl/lab.toml:1: host: takes a string in quotes"),
              "host = 2130706433\n"),
    with_file(refused("CameraFilePasswordReadableByItsGroup", {{"--camera", "lab", "home"}},
                      "*/ptzctl/lab.toml: holds a password and others than its owner may read "
                      "it; chmod 600 it, or keep the password in PTZCTL_USER"),
              "host = \"127.0.0.1\"\nuser = \"admin:password\"\n", 0640),
    // A comment a byte past 64 KiB: a path to a device or a log is not read for ever.
    with_file(refused("CameraFileTooLarge", {{"--camera", "lab", "home"}},
                      "*/ptzctl/lab.toml: larger than 64 KiB: not a camera file"),
              std::string(65537, '#')),
    refused("UserWithALineFeed",
            {{"--host", "127.0.0.1", "--user", "admin\nX-Forged: 1:pw", "home"}},
            "--user: Please input a user name without control characters."),
    refused("CameraFileMissing", {{"--camera", "nope", "home"}},
            "*/ptzctl/nope.toml was not readable (missing?)"),
    refused("CameraFileADirectory", {{"--camera", "/", "home"}},
            "/ was not readable (a directory?)"),
    prints("Help", {{"--help"}}, 0,
           "*Usage: ptzctl [OPTIONS] SUBCOMMAND*--host*--camera*watch*goto*preset*PTZCTL_USER*"
           "    4  --wait: the camera came to rest away*   10  the camera did not answer OK*"),
    prints("CommandHelpSaysTheUnits", {{"move", "--help"}}, 0,
           "start continuous motion\nUsage: ptzctl move [OPTIONS] PAN TILT ZOOM*-100 (left) to "
           "100 (right)*--for*until `ptzctl stop`*"),
    // The manual page is made of it: every command, nested ones too, before the exit statuses.
    prints("HelpOfEveryCommand", {{"--help-all"}}, 0,
           "*\ngoto\n*--azimuth DEGREES*\nfocus near\n  focus nearer\n*--speed INT=50 * 1 to "
           "100*\npark set\n*--seconds INT REQUIRED * 5 to 720*Exit status:*"),
    prints("Version", {{"--version"}}, 0,
           std::string("ptzctl ") + ZELKO_PTZ_VERSION + ", library " + ZELKO_PTZ_VERSION + "\n"),
    refused("NoHost", {{"--user", "a:b", "home"}}, "--host is required"),
    refused("UnknownCommand", cam({"postion"}), "unknown command postion; see ptzctl --help"),
    refused("UnknownOption", cam({"park", "set", "--fast", "1"}),
            "unknown option --fast; see ptzctl park set --help"),
    refused("ArgumentTooMany", cam({"preset", "goto", "1", "2"}),
            "unexpected argument 2; see ptzctl preset goto --help"),
    refused("CommandMissing", cam({"focus"}),
            "focus needs a command: near, far, stop or auto; see ptzctl focus --help"),
    refused("NoCommand", cam({}), "a command is needed; see ptzctl --help"),
    refused("ValueMissing", cam({"move-by", "--azimuth"}),
            "--azimuth needs a value; see ptzctl move-by --help"),
    refused("ConnectionOptionTwice", cam({"home", "--user", "c:d"}),
            "--user is given more than once; see ptzctl --help"),
    refused("MoveOutsideItsRange", cam({"move", "1000", "-1000", "0"}),
            "PAN: takes -100 to 100: 1000"),
    refused("LightTakesAWordNotANumber", cam({"light", "1"}), "STATE: takes on or off: 1"),
    refused("TimeoutWithoutWait", cam({"home", "--timeout", "5"}), "--timeout requires --wait"),
    refused("WatchCountZero", cam({"watch", "--count", "0"}),
            "--count: needs a positive whole number: 0"),
    refused("MoveForZero", cam({"move", "1", "2", "3", "--for", "0"}),
            "--for: needs seconds, more than 0 and at most 3600: 0"),
    refused("PastAFloat", cam({"move-by", "--azimuth", "1e39"}),
            "--azimuth: out of a float's range: 1e39"),
    refused("PastAWholeNumber", cam({"preset", "goto", "2147483648"}),
            "N: out of a whole number's range: 2147483648"),
    refused("CenterOffThePicture", cam({"center", "1.5", "0"}),
            "X: takes 0 to 1, a fraction of the picture: 1.5"),
    refused("HostWithPort", {{"--host", "127.0.0.1:8080", "--user", "a:b", "home"}},
            "--host: takes a host name, an IPv4 address or a bracketed IPv6 address, without "
            "scheme, port, path, query, user or spaces: 127.0.0.1:8080"),
};

// Each case gets a new simulator, built from its own Options, before the test body runs.
class PtzctlTest : public SimTest, public ::testing::WithParamInterface<Case> {
protected:
    PtzctlTest() : SimTest(options(), true) {}
    // Static because the base class needs the options before this object exists; GetParam is
    // static in WithParamInterface, so it can be called here.
    static sim::Options options() {
        sim::Options o;
        if (GetParam().camera != nullptr) {
            GetParam().camera(o);
        }
        return o;
    }
    // Deletes the camera file folder after each case, so a lab.toml from one case is never read by
    // the next.
    void TearDown() override { EXPECT_EQ(std::system(("rm -rf " + kConfigHome).c_str()), 0); }
};

TEST_P(PtzctlTest, ExitsAndPrintsAsDocumented) {
    // Everything below works on this case alone: seed the camera, add a scripted answer and the
    // file, run, then compare.
    const Case& c = GetParam();
    sim::CameraState state = camera_sim->state();
    // The expected numbers in kCases come from here: Position prints 89.5 and 200.25, and Watch's
    // kSample shows focus 29000 and focal length 48.
    state.position = {89.5f, 200.25f, 1.5f, 29000, 48, 0.5f, 1.5f};
    // HomeWaitReaches expects this azimuth, 201, which differs from the current 200.25, so `home
    // --wait` has to move.
    state.home = {89.5f, 201.0f, 1.5f, 29000, 48};
    // PresetGotoWaitReaches expects 10, 20 and 2 from preset 1. Preset 33 has no position;
    // PresetListWithoutCapabilities shows these two names.
    state.presets[1] = {"Gate", {10.0f, 20.0f, 2.0f}};
    state.presets[33] = {"Auto-flip", {}};
    camera_sim->set_state(state);
    // Added after set_state, so the scripted answer applies from the run's first request.
    if (!c.script_path.empty()) {
        camera_sim->script(c.script_path, answer(c.script_body, c.script_method));
    }
    if (!c.file.empty()) {
        // The same path ptzctl reaches through XDG_CONFIG_HOME, or as a bare "lab.toml" from the
        // working directory `ptzctl` moves into.
        const std::string path = kConfigHome + "/ptzctl/lab.toml";
        ASSERT_EQ(std::system(("mkdir -p " + kConfigHome + "/ptzctl").c_str()), 0);
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before chmod and the run.
        std::ofstream(path) << c.file;
        // The mode is set after writing because the stream creates the file with the default mode;
        // 0640 must make ptzctl refuse a file that holds a password.
        ASSERT_EQ(chmod(path.c_str(), c.file_mode), 0);
    }
    // The simulator is passed so `ptzctl` can wait for its requests before sending a signal.
    const Outcome run = ptzctl(c.in, camera_sim.get());
    EXPECT_EQ(run.status, c.status);
    // On failure the actual output is printed with its control bytes escaped, because the expected
    // text may contain them.
    EXPECT_TRUE(matches(c.out.c_str(), run.out.c_str())) << ::testing::PrintToString(run.out);
    EXPECT_TRUE(matches(c.err.c_str(), run.err.c_str())) << ::testing::PrintToString(run.err);
    std::vector<std::string> bodies;
    // The result lists the requests in the same "METHOD target" form as Case::sent, and `bodies`
    // gets their bodies in the same order.
    const auto requests = sent(&bodies);
    // A refusal must stop ptzctl before it sends anything, including the first, challenged
    // request.
    if (c.status == 64 && c.sent.empty()) {
        EXPECT_TRUE(camera_sim->requests().empty());
    }
    if (!c.sent.empty()) {
        EXPECT_EQ(requests, c.sent);
        // One kept session a camera: only its first request is challenged.
        const auto cameras = std::max<std::size_t>(
            1, static_cast<std::size_t>(
                   std::count(c.in.args.begin(), c.in.args.end(), std::string("--host"))));
        // The raw log has one more request per camera than `requests` lists: that camera's first
        // request, which was challenged.
        EXPECT_EQ(camera_sim->requests().size(), requests.size() + cameras);
        // Each camera is reached over one kept connection, so a second connection to a camera
        // fails the case.
        EXPECT_EQ(camera_sim->connections(), cameras);
    }
    if (!c.body_has.empty()) {
        // Stops the test here so that back() is never called on an empty list.
        ASSERT_FALSE(bodies.empty());
        EXPECT_NE(bodies.back().find(c.body_has), std::string::npos) << bodies.back();
    }
}

// Every Case in kCases becomes one instance of the test; ByName() names each instance.
INSTANTIATE_TEST_SUITE_P(Invocations, PtzctlTest, ::testing::ValuesIn(kCases), ByName());

}  // namespace
