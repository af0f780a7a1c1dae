#include "windows/resource32.h"

Resource32* pgRes = nullptr;

const char* Resource32::GetString(int id) const {
    const auto found = strings_.find(id);
    return found == strings_.end() ? kInvalidStringId : found->second.c_str();
}
