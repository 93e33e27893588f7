#include "shell/MainPanelFactory.h"
#include "shell/ProgramEntry.h"

int main(int argc, char **argv)
{
    return RunProgram(argc, argv, CreateMainPanel);
}
