// Stand-in until the effect files of the graphics layer exist: start-up only checks
// that the file is there.
