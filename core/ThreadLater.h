// A function run later from the calling thread's own message queue, beneath every frame of
// whoever posted it: for an object that must not be deleted while its own calls are on the
// stack.
#pragma once

#include <functional>

namespace Wexel::System {

// Runs the function when the calling thread next pumps its queue (its loop's next round).
// False when the thread has no queue that takes messages; the function is then dropped.
bool RunLaterOnThisThread(std::function<void()> function);

}  // namespace Wexel::System
