-- Demo aluminium goods: a billet (raw material in 千克) and two profiles (finished goods,
-- pieces and weight, priced by weight); the demo bills (demobills.cpp) give 03.002 its opening
-- stock. Ids 200 to 219 belong to these rows.

INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid, fParentid, fisDetail, fDepth, fIsLock, fNBNumber, fShortNumber) VALUES
    (200, '03', '铝材', 3, 0, 0, 1, 0, '.200.', '03'),
    (201, '03.001', '铝棒 6063', 3, 200, 1, 2, 0, '.200.201.', '001'),
    (202, '03.002', '铝型材 窗框', 3, 200, 1, 2, 0, '.200.202.', '002'),
    (203, '03.003', '铝型材 门框', 3, 200, 1, 2, 0, '.200.203.', '003');
INSERT INTO ICItem (fitemid, fnumber, fname, ftype, fModel, fB, fUnit, fUnitId, fzsper, fzlper, fInPrice, fOutPrice, fMinQty, fMaxQty) VALUES
    (201, '03.001', '铝棒 6063', 2, 'φ178', '', '千克', 5, 0, 0, 18, 0, 1000, 20000),
    (202, '03.002', '铝型材 窗框', 1, 'XC-01', '1.2', '千克', 5, 1, 2.5, 20, 26, 50, 2000),
    (203, '03.003', '铝型材 门框', 1, 'XC-02', '1.4', '千克', 5, 1, 3, 20, 27, 50, 2000);

-- later base data draws ids above every id the demo uses
UPDATE tblMaxNum SET fmaxnum = 239 WHERE lower(ftablename) = 'tblitem' AND fmaxnum < 239;
