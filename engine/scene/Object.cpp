/*
 * Numbers instances upwards from 1 and passes destroy calls to the virtual hooks, ignoring null;
 * the base hooks just set a flag.
 */
#include "engine/scene/Object.h"

namespace Engine {

int Object::NextInstanceId() {
    static int next = 0;
    return ++next;
}

void Object::Destroy(Object* object, float delay) {
    if (object) object->RequestDestroy(delay);
}

void Object::DestroyImmediate(Object* object) {
    if (object) object->DestroyNow();
}

void Object::RequestDestroy(float) { destroyRequested_ = true; }

void Object::DestroyNow() { destroyRequested_ = true; }

}  // namespace Engine
