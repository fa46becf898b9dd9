/*
 * Finds the program's state through the running application, else in one process-wide context.
 */
#include "context.h"

AppContext& Ctx()
{
    if (CVtwinApp* app = GetApp())
        return app->context();
    static AppContext processContext;
    return processContext;
}

ProgramState& Program()
{
    return Ctx().program;
}
