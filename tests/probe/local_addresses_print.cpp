// Prints LocalAddressList, one address a line. Run by the local address tests
// as a fresh process, so that the resolver reads the files they mounted.
#include <cstdio>

#include "probe/local_addresses.h"

int main() {
    for (const std::string& address : pelnor::LocalAddressList()) {
        std::printf("%s\n", address.c_str());
    }
    return 0;
}
