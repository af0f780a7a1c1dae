/*
 * Defines the global manager pointer; the constructor reports the manager through NotBuiltYet,
 * all-channel calls do nothing, and the output calls return 0.
 */
#include "media/sound3d.h"

#include "core/not_built.h"

Sound3D* pgSound3D = nullptr;

Sound3D::Sound3D() {
    NotBuiltYet("3-D sound manager");
}

void Sound3D::PauseAll() {}
void Sound3D::ResumeAll() {}
void Sound3D::StopAll() {}
void Sound3D::FreeAll() {}

int Sound3D::SuspendOutput() {
    return 0;
}

int Sound3D::ResumeOutput() {
    return 0;
}
