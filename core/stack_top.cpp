/*
 * Stores the stack top and the recording thread's id in one call.
 */
#include "core/stack_top.h"

void* gStackTop = nullptr;
std::thread::id gInterfaceThreadId;

void RecordStackTop(void* top) {
    gStackTop = top;
    gInterfaceThreadId = std::this_thread::get_id();
}
