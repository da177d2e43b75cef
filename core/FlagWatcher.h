#pragma once
// Edge detectors over a boolean sampled once per step: Watch(flag) each step,
// then IsFlagged() tells whether that sample was an edge (any change, or only
// a rising false -> true edge).
namespace Utilities {

class FlagWatcher {
public:
    FlagWatcher(bool initialFlag, bool isOnlyTrue)
        : _prevFlag(initialFlag), _currentFlag(initialFlag), _isOnlyTrue(isOnlyTrue), _initialFlag(initialFlag) {}
    virtual ~FlagWatcher() = default;

    // Takes the new sample and sets IsFlagged: a rising edge with isOnlyTrue,
    // any change otherwise.
    virtual void Watch(bool newFlag) {
        _prevFlag = _currentFlag;
        _currentFlag = newFlag;
        _flagged = _isOnlyTrue ? (newFlag && newFlag != _prevFlag) : (_prevFlag != newFlag);
    }
    // Back to the initial flag, no edge.
    void Init() {
        _flagged = false;
        _prevFlag = _initialFlag;
        _currentFlag = _initialFlag;
    }
    // Sets the flag without reporting an edge.
    void SetValue(bool flag) {
        _prevFlag = flag;
        _currentFlag = flag;
        _flagged = false;
    }

    bool IsFlagged() const { return _flagged; }
    bool CurrentFlag() const { return _currentFlag; }

protected:
    bool _prevFlag;
    bool _currentFlag;
    bool _flagged = false;
    bool _isOnlyTrue;
    bool _initialFlag;
};

// Reports at most one rising edge in its life: after it, every sample reads as
// false and Init() does not re-arm it.
class OnceFlagWatcher : public FlagWatcher {
public:
    OnceFlagWatcher() : FlagWatcher(false, true) {}

    void Watch(bool newFlag) override {
        if (_onceFlagged) {
            _prevFlag = false;
            _currentFlag = false;
            _flagged = false;
            return;
        }
        FlagWatcher::Watch(newFlag);
        if (_flagged) _onceFlagged = true;
    }

private:
    bool _onceFlagged = false;
};

// A rising-edge watcher starting from false.
class TrueFlagWatcher : public FlagWatcher {
public:
    TrueFlagWatcher() : FlagWatcher(false, true) {}
};

}  // namespace Utilities
