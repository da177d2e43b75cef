/*
 * Reads a text script of timed input actions and replays it as input events. Loading splits the
 * text into lines, has each action's command check its words, and sorts the lines by frame. After
 * Start, QueueFrame is called once a frame: it expands the lines that have come due into events,
 * holds back those meant for later frames and passes the rest to Input. Checking and playing both
 * look commands up in one table, which the built-in actions join during static initialization. At
 * most one script is active at a time, held in a shared static pointer that Play sets and Stop
 * clears.
 */
#include "engine/input/ScriptedInput.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/app/Application.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/ReadFile.h"

namespace Engine {

namespace {

using Args = ScriptedInput::Args;

// A function-local static is built on first use, so commands can be registered from static
// initializers, as kBuiltins does, whatever order those run in. The map is sorted by name, which
// also orders the list in the unknown-action message.
std::map<std::string, ScriptedInput::Command, std::less<>>& Commands() {
    static std::map<std::string, ScriptedInput::Command, std::less<>> commands;
    return commands;
}

// Holds a share in the script being replayed, which keeps it alive, or null when none is active.
std::shared_ptr<ScriptedInput>& ActiveScript() {
    static std::shared_ptr<ScriptedInput> active;
    return active;
}

// Accepts only finite values, so infinities and NaN never reach an event. `what` names the value
// in the message.
bool Number(const std::string& word, const char* what, float& out, std::string& error) {
    if (!ParseFloat(word, out) || !std::isfinite(out)) {
        error = std::string("expected a number for ") + what + ", got \"" + word + "\"";
        return false;
    }
    return true;
}

// The screen the positions of a frame are for; the headless default size when no
// application runs (a script checked on its own).
Vector2 ScreenPixels() {
    if (Application* app = Application::Current())
        return {float(app->platform().Width()), float(app->platform().Height())};
    static const AppSettings defaults;
    return {float(defaults.width), float(defaults.height)};
}

// A coordinate in pixels, or in percent of the screen's width (X) or height (Y) when
// it ends with '%' ("50%"), so one script drives any screen size. Percentages are
// resolved when their frame comes, against the screen of that moment.
bool Coordinate(const std::string& word, const char* what, float screen, float& out, std::string& error) {
    if (!word.empty() && word.back() == '%') {
        float percent = 0;
        if (!Number(word.substr(0, word.size() - 1), what, percent, error)) return false;
        out = percent / 100.0f * screen;
        // A finite percentage can still overflow once scaled: 3e38% of a 1280 pixel wide screen is
        // about 3.8e39, beyond what a float holds.
        if (!std::isfinite(out)) {
            error = std::string("expected a number for ") + what + ", got \"" + word + "\" (too large)";
            return false;
        }
        return true;
    }
    return Number(word, what, out, error);
}

// `at` is the index of X, and Y must follow it. Percentages of X are taken from the width and
// those of Y from the height. The first bad coordinate ends the work, so the message is about that
// one.
bool Position(const Args& a, size_t at, Vector2& p, std::string& error) {
    if (a.size() < at + 2) {
        error = "expected the position X Y";
        return false;
    }
    const Vector2 screen = ScreenPixels();
    return Coordinate(a[at], "X", screen.x, p.x, error) && Coordinate(a[at + 1], "Y", screen.y, p.y, error);
}

// Compares with the exact number of words after the action name, since Parse and Queue have
// already cut off the frame number and the name.
bool Count(const Args& a, size_t n, const char* usage, std::string& error) {
    if (a.size() != n) {
        error = std::string("expected ") + usage;
        return false;
    }
    return true;
}

// ---- built-in commands: each parses its words into events of its own frame ----

bool PointerEvents(const Args& a, std::vector<ScriptedEvent>* out, std::string& error) {
    const char* usage = "pointer down|move|up X Y";
    if (!Count(a, 3, usage, error)) return false;
    Vector2 p;
    if (!Position(a, 1, p, error)) return false;
    // One pointer action drives mouse button 0 and finger 0 together at the same position, so code
    // reading either sees it. A press moves the mouse there first; a release needs no move, as
    // MouseUp carries its position.
    std::vector<InputEvent> ev;
    if (a[0] == "down")
        ev = {InputEvent::MouseMove(p), InputEvent::MouseDown(0, p), InputEvent::TouchAt(0, TouchPhase::Began, p)};
    else if (a[0] == "move")
        ev = {InputEvent::MouseMove(p), InputEvent::TouchAt(0, TouchPhase::Moved, p)};
    else if (a[0] == "up")
        ev = {InputEvent::MouseUp(0, p), InputEvent::TouchAt(0, TouchPhase::Ended, p)};
    else {
        error = std::string("expected ") + usage + ", got \"" + a[0] + "\"";
        return false;
    }
    // `out` is null when a line is only being checked at load time. The words have then been
    // parsed in full, but no event is made.
    if (out)
        for (auto& e : ev) out->push_back({0, e});
    return true;
}

// The finger id is taken as written, so a script has to use the same id from began to ended. Both
// spellings of cancelled are accepted.
bool TouchEvents(const Args& a, std::vector<ScriptedEvent>* out, std::string& error) {
    const char* usage = "touch ID began|moved|stationary|ended|cancelled X Y";
    if (!Count(a, 4, usage, error)) return false;
    int id = 0;
    if (!ParseInt(a[0], id) || id < 0) {
        error = "expected a finger id (a whole number of at least 0), got \"" + a[0] + "\"";
        return false;
    }
    TouchPhase phase;
    if (a[1] == "began") phase = TouchPhase::Began;
    else if (a[1] == "moved") phase = TouchPhase::Moved;
    else if (a[1] == "stationary") phase = TouchPhase::Stationary;
    else if (a[1] == "ended") phase = TouchPhase::Ended;
    else if (a[1] == "cancelled" || a[1] == "canceled") phase = TouchPhase::Canceled;
    else {
        error = std::string("expected ") + usage + ", got the phase \"" + a[1] + "\"";
        return false;
    }
    Vector2 p;
    if (!Position(a, 2, p, error)) return false;
    if (out) out->push_back({0, InputEvent::TouchAt(id, phase, p)});
    return true;
}

// The forms take different numbers of words, so each branch does its own count. The position and
// scroll forms fill `e`, which is added at the end; delta makes its own list and returns early.
bool MouseEvents(const Args& a, std::vector<ScriptedEvent>* out, std::string& error) {
    const char* usage = "mouse down|up BUTTON X Y, mouse move X Y, mouse delta DX DY [FRAMES] or mouse scroll DY";
    if (a.empty()) {
        error = std::string("expected ") + usage;
        return false;
    }
    InputEvent e;
    if (a[0] == "down" || a[0] == "up") {
        if (!Count(a, 4, usage, error)) return false;
        int button = 0;
        if (!ParseInt(a[1], button) || button < 0 || button > 7) {
            error = "expected a mouse button from 0 to 7, got \"" + a[1] + "\"";
            return false;
        }
        Vector2 p;
        if (!Position(a, 2, p, error)) return false;
        e = a[0] == "down" ? InputEvent::MouseDown(button, p) : InputEvent::MouseUp(button, p);
    } else if (a[0] == "move") {
        if (!Count(a, 3, usage, error)) return false;
        Vector2 p;
        if (!Position(a, 1, p, error)) return false;
        e = InputEvent::MouseMove(p);
    } else if (a[0] == "delta") {
        // Raw motion without a position (what a locked cursor reports), spread evenly
        // over FRAMES frames so that a turn looks like a hand moving the mouse.
        if (a.size() != 3 && a.size() != 4) {
            error = std::string("expected ") + usage;
            return false;
        }
        Vector2 d;
        if (!Number(a[1], "DX", d.x, error) || !Number(a[2], "DY", d.y, error)) return false;
        int frames = 1;
        if (a.size() == 4 && (!ParseInt(a[3], frames) || frames < 1 || frames > 100000)) {
            error = "expected FRAMES, a whole number from 1 to 100000, got \"" + a[3] + "\"";
            return false;
        }
        if (out) {
            InputEvent r;
            r.type = InputEvent::Type::MouseRelative;
            // The whole motion is divided, so the parts add up to what the script asked for:
            // "delta 300 0 30" gives 10 pixels on each of the frame offsets 0 to 29. Queue later
            // turns the offsets into real frames.
            r.delta = d / float(frames);
            for (int i = 0; i < frames; ++i) out->push_back({i, r});
        }
        return true;
    } else if (a[0] == "scroll") {
        if (!Count(a, 2, usage, error)) return false;
        float dy = 0;
        if (!Number(a[1], "DY", dy, error)) return false;
        e.type = InputEvent::Type::MouseWheel;
        e.delta = {0, dy};
    } else {
        error = std::string("expected ") + usage + ", got \"" + a[0] + "\"";
        return false;
    }
    if (out) out->push_back({0, e});
    return true;
}

// "None" has to be refused explicitly, because ParseKeyCode can return it as a valid name although
// it is not a key.
bool KeyEvents(const Args& a, std::vector<ScriptedEvent>* out, std::string& error) {
    if (!Count(a, 2, "key down|up NAME", error)) return false;
    auto key = ParseKeyCode(a[1]);
    if (!key || *key == KeyCode::None) {
        error = "unknown key \"" + a[1] + "\"";
        return false;
    }
    if (a[0] != "down" && a[0] != "up") {
        error = "expected key down|up NAME, got \"" + a[0] + "\"";
        return false;
    }
    if (out) out->push_back({0, a[0] == "down" ? InputEvent::KeyDown(*key) : InputEvent::KeyUp(*key)});
    return true;
}

// The two forms are told apart by word count and first word together, so a wrong count and an
// unknown verb both end in the same usage message.
bool GamepadEvents(const Args& a, std::vector<ScriptedEvent>* out, std::string& error) {
    const char* usage = "gamepad down|up BUTTON or gamepad axis AXIS VALUE";
    InputEvent e;
    if (a.size() == 2 && (a[0] == "down" || a[0] == "up")) {
        auto b = ParseGamepadButton(a[1]);
        if (!b) {
            error = "unknown gamepad button \"" + a[1] + "\"";
            return false;
        }
        e = a[0] == "down" ? InputEvent::GamepadButtonDown(*b) : InputEvent::GamepadButtonUp(*b);
    } else if (a.size() == 3 && a[0] == "axis") {
        auto ax = ParseGamepadAxis(a[1]);
        if (!ax) {
            error = "unknown gamepad axis \"" + a[1] + "\"";
            return false;
        }
        float v = 0;
        if (!Number(a[2], "VALUE", v, error)) return false;
        if (v < -1 || v > 1) {
            error = "a gamepad axis value lies between -1 and 1, got " + a[2];
            return false;
        }
        e = InputEvent::GamepadAxisMove(*ax, v);
    } else {
        error = std::string("expected ") + usage;
        return false;
    }
    if (out) {
        // A connect event goes ahead of every gamepad action, since the command keeps no record of
        // earlier lines. A script can so use the gamepad without an action to plug it in.
        InputEvent connect;
        connect.type = InputEvent::Type::GamepadConnected;
        out->push_back({0, connect});
        out->push_back({0, e});
    }
    return true;
}

// Makes the check and the expansion from one function, called with a null list or a real one. Both
// therefore follow the same rules, and a built-in action cannot pass the check under a different
// syntax than it is played with.
ScriptedInput::Command Builtin(bool (*f)(const Args&, std::vector<ScriptedEvent>*, std::string&)) {
    ScriptedInput::Command c;
    c.check = [f](const Args& a, std::string& error) { return f(a, nullptr, error); };
    c.expand = [f](const Args& a, std::vector<ScriptedEvent>& out, std::string& error) { return f(a, &out, error); };
    return c;
}

// The initializer runs the registrations before any script is loaded. A new built-in action needs
// a line here to be known to Parse.
const bool kBuiltins = [] {
    ScriptedInput::RegisterCommand("pointer", Builtin(PointerEvents));
    ScriptedInput::RegisterCommand("touch", Builtin(TouchEvents));
    ScriptedInput::RegisterCommand("mouse", Builtin(MouseEvents));
    ScriptedInput::RegisterCommand("key", Builtin(KeyEvents));
    ScriptedInput::RegisterCommand("gamepad", Builtin(GamepadEvents));
    return true;
}();

// Splits at spaces, tabs and carriage returns, so files with Windows line ends read the same. A
// '#' starts a comment even in the middle of a word: "10 key down A#jump" gives 10, key, down and
// A. A blank or comment-only line gives no words.
std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= line.size() || line[i] == '#') break;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r' && line[j] != '#') ++j;
        words.emplace_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

}  // namespace

// Registering a name again replaces the earlier command, built-in ones included.
void ScriptedInput::RegisterCommand(std::string name, Command command) {
    Commands()[std::move(name)] = std::move(command);
}

// Reads at most 16 MiB (16 << 20 bytes). The old lines are dropped first, so a failed read leaves
// an empty script and not the previous one. The path serves as the source name in later messages.
bool ScriptedInput::LoadFile(const std::string& path, std::string& error) {
    lines_.clear();
    std::string text, problem;
    if (!ReadRegularFile(path, size_t(16) << 20, text, problem)) {
        error = "cannot read the input script " + path + ": " + problem;
        return false;
    }
    return LoadText(text, path, error);
}

// Needs at least two words in the line, which LoadText makes sure of. It only validates: the
// events are made when the frame comes, as percentages depend on the screen at that moment. A
// command without a check passes here and can fail only during the replay.
bool ScriptedInput::Parse(const Line& line, std::string& error) const {
    auto it = Commands().find(line.words[1]);
    if (it == Commands().end()) {
        std::string known;
        for (auto& [name, c] : Commands()) known += (known.empty() ? "" : ", ") + name;
        error = "unknown action \"" + line.words[1] + "\" (known: " + known + ")";
        return false;
    }
    Args args(line.words.begin() + 2, line.words.end());
    return !it->second.check || it->second.check(args, error);
}

// Replaces the whole script and resets its playback. The first bad line ends the load with
// "source:line: reason" and leaves no lines behind. Text without any actions loads successfully.
bool ScriptedInput::LoadText(std::string_view text, std::string sourceName, std::string& error) {
    source_ = std::move(sourceName);
    lines_.clear();
    pending_.clear();
    next_ = 0;
    started_ = false;
    int number = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        // Counted before blank lines are skipped, so messages give the line number an editor
        // shows.
        ++number;
        auto words = Words(text.substr(pos, end - pos));
        pos = end + 1;
        if (words.empty()) continue;
        auto fail = [&](const std::string& why) {
            // A line of garbage can be huge: the message keeps its start.
            error = source_ + ":" + std::to_string(number) + ": " + (why.size() > 200 ? why.substr(0, 200) + "..." : why);
            lines_.clear();
            return false;
        };
        Line line;
        line.number = number;
        if (!ParseInt(words[0], line.frame) || line.frame < 1)
            return fail("expected a frame number of at least 1 at the start of the line, got \"" + words[0] + "\"");
        if (words.size() < 2) return fail("expected an action after the frame number");
        // The words move into the line before Parse, which reads them from there.
        line.words = std::move(words);
        std::string why;
        if (!Parse(line, why)) return fail(why);
        lines_.push_back(std::move(line));
    }
    // Lines may be written in any order of frames. The stable sort keeps lines of the same frame
    // as they stand in the file, so a press written before a release stays before it. QueueFrame
    // and lastFrame both rely on this order.
    std::stable_sort(lines_.begin(), lines_.end(), [](const Line& a, const Line& b) { return a.frame < b.frame; });
    return true;
}

// The frame of the last action, not of its last event: a mouse delta at frame 10 spread over 30
// frames goes on until frame 39. finished() takes those into account.
int ScriptedInput::lastFrame() const { return lines_.empty() ? 0 : lines_.back().frame; }

// Sets frame 0 of the script to `currentFrame` and rewinds, so a loaded script can be played again
// from the beginning.
void ScriptedInput::Start(int64_t currentFrame) {
    base_ = currentFrame;
    next_ = 0;
    pending_.clear();
    started_ = true;
    // A script that drives the mouse itself stands for a machine with a mouse.
    for (auto& l : lines_)
        if (l.words[1] == "mouse") Input::SetMousePresent(true);
}

// Expands one line on the frame it comes due and adds its events to pending_. A command without an
// expand function does nothing here.
void ScriptedInput::Queue(const Line& line, int64_t frame) {
    auto it = Commands().find(line.words[1]);
    if (it == Commands().end() || !it->second.expand) return;
    Args args(line.words.begin() + 2, line.words.end());
    std::vector<ScriptedEvent> events;
    std::string error;
    if (!it->second.expand(args, events, error)) {
        // Found only while the script runs (a slider the scene does not have): bad
        // input all the same, so the run stops with status 2 naming the file and line.
        Log::UserError(source_ + ":" + std::to_string(line.number) + ": " + error);
        Application::Quit(2);
        return;
    }
    // Offsets count from the frame being played, and a negative one is treated as 0, so no event
    // is dated before that frame.
    for (auto& e : events) pending_.push_back({frame + std::max(0, e.frameOffset), e.event});
}

// Does nothing before Start. Lines up to and including the current script frame are taken, so
// actions of a skipped frame are played late and not lost. With base_ at 100, frame 105 plays what
// is left up to script frame 5.
void ScriptedInput::QueueFrame(int64_t frame) {
    if (!started_) return;
    const int64_t scriptFrame = frame - base_;
    while (next_ < lines_.size() && lines_[next_].frame <= scriptFrame) Queue(lines_[next_++], frame);
    // Events due now, in the order they were made (stable: earlier commands first).
    std::stable_sort(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) {
        return a.frame < b.frame;
    });
    // After the sort the events that are due form the front of the list. They are handed to Input
    // and then erased in one go; the later parts of a spread motion stay for their frames.
    size_t n = 0;
    while (n < pending_.size() && pending_[n].frame <= frame) Input::QueueEvent(pending_[n++].event);
    pending_.erase(pending_.begin(), pending_.begin() + long(n));
}

// Waits for pending_ as well as the lines, so a motion spread over frames counts as unfinished
// until its last part is queued. A script without lines is finished as soon as it is started.
bool ScriptedInput::finished() const { return started_ && next_ >= lines_.size() && pending_.empty(); }

// Takes the place of any script still running, whose remaining actions are dropped. A null script
// just leaves none active.
void ScriptedInput::Play(std::shared_ptr<ScriptedInput> script, int64_t currentFrame) {
    ActiveScript() = std::move(script);
    if (ActiveScript()) ActiveScript()->Start(currentFrame);
}

// The pointer is not an owning one: Play and Stop can destroy the script behind it, so it should
// not be kept across them. It is null when no script is active.
ScriptedInput* ScriptedInput::Active() { return ActiveScript().get(); }
void ScriptedInput::Stop() { ActiveScript().reset(); }

// InputSubsystem::BeginFrame calls this ahead of Input::Sample. Without an active script it does
// nothing.
void ScriptedInput::TickActive(int64_t frame) {
    if (auto& s = ActiveScript()) s->QueueFrame(frame);
}

}  // namespace Engine
