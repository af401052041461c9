// The steps that the two readers of the PCBOARD.SYS family share.
#pragma once

namespace door {

// A blank connect speed means the BBS wrote no caller: the program ends at
// once, exit code 0, without a message and without writing anything back.
void EndIfNoCaller();

// Reads record userRecord of the users file into its buffer and takes the
// fields that dropFileType reads. Error 63 for a record number below 1, 62
// for a users file that ends before the record.
void ReadUsersFileRecord();

}  // namespace door
