#pragma once
// Something that fades in and out (a UI group, a panel). It sits here, below the
// input utilities and the scene utilities, because the finger cursor of the input
// utilities drives the canvas-group fader of the scene utilities through it.
namespace Utilities {

class IFader {
public:
    virtual ~IFader() = default;
    virtual void FadeIn() = 0;
    virtual void FadeOut() = 0;
};

}  // namespace Utilities
