// The program's own texts for the writers of the sample's pictures, which show what the program
// names (a location's name, a puzzle's answer) as it ships it.
#pragma once

#include <string>

namespace testkit {

// String 'id' of the program's compiled resources; empty when the table has none.
std::string ShippedString(int id);

}  // namespace testkit
