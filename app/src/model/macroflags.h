// The flags of a running macro that the model reads: a macro runs, it runs
// in template mode, it holds the repainting of the image windows back.
#ifndef VTWIN32_MODEL_MACROFLAGS_H
#define VTWIN32_MODEL_MACROFLAGS_H

struct MacroFlags {
    int macroRunning = 0;
    int templateMode = 0;
    int repaintSuspended = 0;
};

int GetMacroRunningFlag();
int SetMacroRunningFlag(int on); // returns the previous flag
int GetTemplateMode();
void SetTemplateMode(int on);
int GetRepaintSuspended();
void SetRepaintSuspended(int on);

#endif
