// The headless harness grows here.
