; FRQTALLY.CTL - settings of the example node
; Lines are KEY VALUE; a line beginning with ';' is a comment.
;
; LOGFILE: the T-Mail log to read (required). DOS or Linux paths both work;
; names are found without regard to letter case.
LOGFILE        T-MAIL.LOG
; FREQDIRSLIST: the list of file-request directories (required).
FREQDIRSLIST   DIRS.LST
; EVENTINFOFILE: where the last processed event is kept (default LOGEVENT.DAT).
EVENTINFOFILE  LOGEVENT.DAT
; MAGICNAMESLIST: magic names and what they stand for (optional).
MAGICNAMESLIST MAGIC.LST
; DLCOUNTERMASK: how a counter is written; digits fill in from the 'n' leftwards.
DLCOUNTERMASK [00n]
; ZEROCLICHE: the field written for a zero count when FORCEFORMAT reformats it.
ZEROCLICHE [000]
; LEFTBRACKET / RIGHTBRACKET: the characters around a counter field.
LEFTBRACKET  [
RIGHTBRACKET ]
; FORCEFORMAT YES reformats the counter of every file entry, not only of sent files.
FORCEFORMAT  NO
; LOGGING NO turns the activity log FRQTALLY.LOG off (and deletes it).
LOGGING      YES
; FREQSINFOTOLOG YES lists the counted files in the activity log at every update.
FREQSINFOTOLOG YES
; EXTRAINFOTOLOG YES writes the settings in force into the activity log at the end.
EXTRAINFOTOLOG NO
; DRIVE maps a DOS drive letter to a directory, e.g.  DRIVE C: /srv/fido
; DRIVE C: /srv/fido
