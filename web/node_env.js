// The process's environment for getenv() (the data directory follows XDG_DATA_HOME and
// HOME as on the desktop); Emscripten otherwise gives the program a made-up one.
// (Plain ES5: the optimiser of Emscripten 3.1.6 misreads destructuring.)
Module['preRun'] = [function () {
  Object.keys(process.env).forEach(function (k) { ENV[k] = process.env[k]; });
}];
