// A tool module on the kit: comments may name MSG_APP_REQUEST and
// VT_EXPORT int InterfaceFunction() { } without harm, and so may a
// declaration:
VT_EXPORT LONG VtAppGet(LONG attribute, LONG parameter, void* out);

class SampleTool : public pfx::Tool {
public:
    int menu(const pfx::MenuCall& call) override
    {
        switch (call.code) {
        case 1:
            return 0;
        default:
            return -1;
        }
    }
};

PFX_INTERFACE_FUNCTION(SampleTool)
PFX_MACRO_ENTRY(MacroExecFunction, SampleTool, vtsample::kMacroExecFunctionHandlers)
PFX_EXPORT(int, SampleTwice, (int value), (value), -1)
{
    return 2 * value;
}
