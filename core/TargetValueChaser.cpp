/*
 * Moves scalar, 2D and 3D values toward their targets, one step per call; at a rate of 0.25, a
 * value of 0 with target 10 goes to 2.5, then to 4.375.
 */
#include "core/TargetValueChaser.h"

namespace Utilities {

void TargetValueChaserV1::Update() { _currentValue += (_targetValue - _currentValue) * DeltaRate(); }

void TargetValueChaserV2::Update() {
    const float rate = DeltaRate();
    _currentValue.x += (_targetValue.x - _currentValue.x) * rate;
    _currentValue.y += (_targetValue.y - _currentValue.y) * rate;
}

void TargetValueChaserV3::Update() {
    const float rate = DeltaRate();
    _currentValue.x += (_targetValue.x - _currentValue.x) * rate;
    _currentValue.y += (_targetValue.y - _currentValue.y) * rate;
    _currentValue.z += (_targetValue.z - _currentValue.z) * rate;
}

}  // namespace Utilities
