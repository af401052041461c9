// Opening the link to the caller, at start-up and when an idle port is
// refreshed.
#pragma once

namespace door {

// Opens the link. Telnet mode on the socket the BBS handed over when the
// call is on one (ds.socketCall) and /FD does not say otherwise; otherwise
// comPort with the settings the BBS left (data bits, parity and speed as
// found, XON/XOFF and RTS/CTS flow control), through the FOSSIL driver when
// useFossil is 1, which answers in fossilAnswer, else the UART with the IRQ
// of the command line. A port or socket that cannot be opened is logged
// (ReportLinkOpenFailure) and the call then ends as a lost carrier. A FOSSIL
// driver that does not answer with its signature ends the door: "Fossil
// driver not initialized!" blinking in bright red, centred on row 10, for 5
// seconds, then DoorExit("Y").
void OpenCallerLink();

}  // namespace door
