// The state of one layer of the program (the model's, the user
// interface's, the requests'): the running application's while it has
// bound its own, the process's own otherwise (parts driven without an
// application, the tests).
#ifndef VTWIN32_MODEL_BOUND_STATE_H
#define VTWIN32_MODEL_BOUND_STATE_H

template<typename State> class BoundState {
public:
    State& get()
    {
        if (m_bound)
            return *m_bound;
        static State processState;
        return processState;
    }
    // Null unbinds.
    void bind(State* state) { m_bound = state; }

private:
    State* m_bound = nullptr;
};

#endif
