// The opcodes that change the place (another room, a character scene, the remembered room) and
// keep a scene's resume entry and topics: they drive the room and scene managers, so they are
// registered with the interpreter from here.
#pragma once

void RegisterPlaceScriptHandlers();
