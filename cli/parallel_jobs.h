// Work the converter spreads over the processor's cores.
#pragma once

// Runs job(context, i) once for every i below `count` on up to as many
// threads as the processor runs at once, this one among them, and returns
// when all have run. Where no further thread can be started, this thread
// runs what is left.
void RunJobsOnCores(void (*job)(void* context, int index), void* context, int count);
