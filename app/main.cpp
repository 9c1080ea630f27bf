// gawi: the main program is app::Run.
#include "app/app.h"

int main(int argc, char* argv[]) { return app::Run(argc, argv); }
