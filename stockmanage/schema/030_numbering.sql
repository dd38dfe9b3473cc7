-- Bill-number rule and caption per bill kind, and freed sequence numbers.

CREATE TABLE tblMaxBillNo (
    fTypeId INTEGER NOT NULL PRIMARY KEY,
    fDefaultBillName VARCHAR(100),
    -- pattern: fixed text with the tokens 年 月 日 序号
    fPreLetter VARCHAR(50),
    -- last sequence number given
    fBillNo INTEGER NOT NULL DEFAULT 0,
    -- sequence digits (zero-padded)
    fLength INTEGER NOT NULL DEFAULT 4,
    -- year digits, NULL reads as 2
    fYLength INTEGER,
    fNewBillName VARCHAR(100)
);

-- finterid is the freed sequence part as text with its leading zeros.
-- Not unique: a sequence part can be freed twice when numbers were typed
-- or the last number was lowered.
CREATE TABLE tblBillNoAdd (
    fTypeId INTEGER NOT NULL,
    finterid VARCHAR(20) NOT NULL
);
CREATE INDEX ix_tblBillNoAdd ON tblBillNoAdd (fTypeId, finterid);
