/*
 * Looks up strings in the program's compiled resource table, which is deserialized once on the
 * first call and then kept.
 */
#include "testkit/shipped_string.h"

#include <memory>

#include "core/program_resources.h"
#include "platform/resource_module.h"

namespace testkit {

std::string ShippedString(int id) {
    static const std::unique_ptr<plat::ResourceModule> kShipped =
        plat::ResourceModule::Deserialize(gProgramResourceData, gProgramResourceSize);
    std::string text;
    // A missing table or id gives an empty string.
    if (kShipped == nullptr || !kShipped->GetString(static_cast<uint32_t>(id), text)) return {};
    return text;
}

}  // namespace testkit
