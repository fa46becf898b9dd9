// Application framework.
