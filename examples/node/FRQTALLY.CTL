; FRQTALLY.CTL - the settings of the example node
;
; frqtally reads this file from the current directory, so run it from the node's
; directory. A line is a KEY and its value; keys may be written in any letter case.
; A line that begins with ';' is a comment, and so is a line whose value begins
; with ';'. Most values are one word, turned into upper case, and a comment may
; follow the word. DLCOUNTERMASK and ZEROCLICHE take the rest of their line as it
; stands, so no comment may follow them: a run stops at such a line. A blank or a
; tab separates a key from its value. After editing, run  frqtally --check
;
; Paths may be written the DOS way or the Linux way: '\' and '/' both separate
; directories, names are found on disk whatever their letter case, and a drive
; letter stands for the directory its DRIVE line gives.

; DRIVE letter[:] directory - lets a drive letter stand for a directory, so that
; lists shared with DOS software keep their C:\... paths. Several DRIVE lines map
; several letters. A relative directory is taken from the current directory; a
; real node would write e.g.  DRIVE C: /srv/fido
DRIVE F: FILES

; LOGFILE path - the T-Mail log to read. Required. A node with several lines
; gives one LOGFILE line for the log of each, in the order they are read.
LOGFILE        T-MAIL.LOG

; FREQDIRSLIST path - the list of file-request directories, one a line; the
; FILES.BBS of each is updated. Required.
FREQDIRSLIST   DIRS.LST

; EVENTINFOFILE path - where the date and time of the last event handled are kept
; between runs. Default: LOGEVENT.DAT. Delete it to count the whole log again.
EVENTINFOFILE  LOGEVENT.DAT

; MAGICNAMESLIST path - magic names and the files they stand for. Default: none.
MAGICNAMESLIST MAGIC.LST

; DLCOUNTERMASK text - how a counter field is written, brackets included: the
; first small 'n' takes the count's last digit, the places before it the other
; digits ([00n] writes 7 as [007]); a longer count widens the field ([00n]
; writes 1000 as [1000]). Default: [00n]
DLCOUNTERMASK [00n]

; ZEROCLICHE text - the field FORCEFORMAT writes for a count of zero.
; Default: [000]
ZEROCLICHE [000]

; LEFTBRACKET character, RIGHTBRACKET character or SPACE - the characters that
; open and close a counter field. Defaults: [ and ]
LEFTBRACKET  [
RIGHTBRACKET ]

; FORCEFORMAT YES|NO - YES rewrites the counter field of every file entry in the
; mask, not only of the files that were sent. Default: NO
FORCEFORMAT  NO

; LOGGING YES|NO - NO turns the activity log FRQTALLY.LOG off and deletes it.
; Default: YES
LOGGING      YES

; FREQSINFOTOLOG YES|NO - YES lists the counted files in FRQTALLY.LOG at every
; update of the file lists. Default: NO
FREQSINFOTOLOG YES

; EXTRAINFOTOLOG YES|NO - YES writes the settings in force into FRQTALLY.LOG at
; the end of the run. Default: NO
EXTRAINFOTOLOG YES
