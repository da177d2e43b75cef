#pragma once
// Scripted input: a text file of timed input actions, replayed through the same
// event queue as the platform's input so that a headless run sees exactly what a
// player's fingers would have produced.
//
// One action a line: the frame number (1 is the first frame after the script
// starts), the action and its arguments, separated by white space. '#' starts a
// comment (a whole line or the end of one). Positions are pixels from the
// bottom-left corner of the screen, or percentages of its width and height
// ("50% 25%"), resolved when their frame comes, so one script fits any screen.
//
//   FRAME pointer down|move|up X Y        the primary pointer: touch 0 and mouse button 0
//   FRAME touch ID began|moved|stationary|ended|cancelled X Y
//   FRAME mouse down|up BUTTON X Y        BUTTON 0 primary, 1 secondary, 2 middle
//   FRAME mouse move X Y
//   FRAME mouse delta DX DY [FRAMES]      raw motion (as with a locked cursor): pixels, y up,
//                                         spread evenly over FRAMES frames (default 1)
//   FRAME mouse scroll DY
//   FRAME key down|up NAME                NAME as KeyCodeName: Space, A, LeftArrow, Alpha1 ...
//   FRAME gamepad down|up BUTTON          A, B, X, Y, Start, DPadLeft ...
//   FRAME gamepad axis AXIS VALUE         LeftX, LeftY (up is +1), RightX, RightY, LeftTrigger ...
//   FRAME slider NAME VALUE               drags the named slider's handle to VALUE (UI layer)
//   FRAME tap NAME                        taps the centre of the named active button (UI layer)
//
// Other layers add commands (the UI adds "slider") with RegisterCommand; a command
// turns into ordinary input events when its frame comes, spread over as many
// frames as it needs. Lines may come in any order; lines of the same frame keep
// their order.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"

namespace Engine {

// An input event made by a script command, `frameOffset` frames after the
// command's own frame (0: the same frame).
struct ScriptedEvent {
    int frameOffset = 0;
    InputEvent event;
};

class ScriptedInput {
public:
    using Args = std::vector<std::string>;
    struct Command {
        // Checks the words after the command name when the script is read.
        std::function<bool(const Args& args, std::string& error)> check;
        // Turns the command into events when its frame comes.
        std::function<bool(const Args& args, std::vector<ScriptedEvent>& out, std::string& error)> expand;
    };
    // Adds a command (replacing one of the same name). Call from static initialisers
    // or before scripts are read.
    static void RegisterCommand(std::string name, Command command);

    // Reads a script. On failure `error` is "FILE:LINE: reason" and the script is empty.
    bool LoadFile(const std::string& path, std::string& error);
    bool LoadText(std::string_view text, std::string sourceName, std::string& error);

    // Starts the replay: the frame after `currentFrame` is frame 1 of the script.
    void Start(int64_t currentFrame);
    // Queues into Input every action due up to the given (absolute) frame.
    void QueueFrame(int64_t frame);
    // Every line and every expanded event has been queued.
    bool finished() const;
    size_t lineCount() const { return lines_.size(); }
    const std::string& sourceName() const { return source_; }
    // The last frame (script numbering) that has a line; 0 for an empty script.
    int lastFrame() const;

    // The script the input subsystem replays each frame (set by --input FILE or by
    // tests); nullptr for none.
    static void Play(std::shared_ptr<ScriptedInput> script, int64_t currentFrame);
    static ScriptedInput* Active();
    static void Stop();
    // Called by the input subsystem before it samples a frame.
    static void TickActive(int64_t frame);

private:
    struct Line {
        int frame = 0;
        int number = 0;  // line number in the source
        std::vector<std::string> words;
    };
    bool Parse(const Line& line, std::string& error) const;
    void Queue(const Line& line, int64_t frame);

    std::string source_;
    std::vector<Line> lines_;
    size_t next_ = 0;
    int64_t base_ = 0;
    bool started_ = false;
    struct Pending {
        int64_t frame;
        InputEvent event;
    };
    std::vector<Pending> pending_;
};

}  // namespace Engine
