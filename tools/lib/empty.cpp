// Placeholder so the tool library is never empty.
