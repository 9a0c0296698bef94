// The program's entry: checks that there is a display, hands over to a copy
// that already runs, or builds the application delegate on the product's own
// services and runs the event loop until the user quits.
#pragma once

namespace tessivar {

class TessivarMain {
public:
    TessivarMain() = delete;
    static int main(int argc, char** argv);
};

} // namespace tessivar
