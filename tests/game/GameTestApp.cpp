/*
 * Registers TestLevel so that the JSON level templates can name it as a component.
 */
#include "GameTestApp.h"

namespace GameTest {

ENGINE_REGISTER_COMPONENT(TestLevel);

void TestLevel::Reflect(Engine::Reflection::TypeBuilder<TestLevel>& b) { b.Base<Game::Level>(); }

}  // namespace GameTest
