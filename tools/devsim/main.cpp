// tessaro-devsim: a simulated bus device for tests and demonstrations.

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << "Usage: tessaro-devsim [OPTIONS]\n"
                         "A simulated device on a pseudo-terminal (work in progress).\n";
            return 0;
        }
    }
    std::cerr << "tessaro-devsim: the device model is not built yet\n";
    return 1;
}
