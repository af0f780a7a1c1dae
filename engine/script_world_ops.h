// The opcodes on the 3-D world: moving objects, object and viewer tests, the camera and eye
// heights, collision groups, animated textures and zones. They act on the world view, so the
// engine registers them with the interpreter.
#pragma once

void RegisterWorldScriptHandlers();
