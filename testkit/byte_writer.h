// The test kit's writers build their files with the program's own byte writer.
#pragma once

#include "core/byte_writer.h"

namespace testkit {

using ::ByteWriter;

}  // namespace testkit
