#pragma once
// The program's entry: the start-up steps, the run sequence, and giving the
// terminal back at the end.

void StartUp();
// Runs the whole sequence; returns normally when the run reached its end
// (exit code 0), or leaves through EndRun.
void RunSequence();
// Gives the terminal back (cursor shown, modes restored) on every way out.
void ShutDown();
// The "/IN" run.
void ConvertArticles();
// Its first step: every file of the spool directory into MESSAGES.DAT.
struct PacketForm;
// form: how the messages are written (a plain QWK packet when none).
void ConvertSpoolFiles(PacketForm* form = nullptr);
