// Subsystem placeholder; replaced as the subsystem grows.
