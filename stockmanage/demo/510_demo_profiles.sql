-- Demo aluminium goods: a billet (raw material in 千克) and two profiles (finished goods,
-- pieces and weight, priced by weight), one of them with opening stock in the finished-goods
-- warehouse. Ids 200 to 219 belong to these rows.

INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid, fParentid, fisDetail, fDepth, fIsLock, fNBNumber, fShortNumber) VALUES
    (200, '03', '铝材', 3, 0, 0, 1, 0, '.200.', '03'),
    (201, '03.001', '铝棒 6063', 3, 200, 1, 2, 0, '.200.201.', '001'),
    (202, '03.002', '铝型材 窗框', 3, 200, 1, 2, 0, '.200.202.', '002'),
    (203, '03.003', '铝型材 门框', 3, 200, 1, 2, 0, '.200.203.', '003');
INSERT INTO ICItem (fitemid, fnumber, fname, ftype, fModel, fB, fUnit, fUnitId, fzsper, fzlper, fInPrice, fOutPrice, fMinQty, fMaxQty) VALUES
    (201, '03.001', '铝棒 6063', 2, 'φ178', '', '千克', 5, 0, 0, 18, 0, 1000, 20000),
    (202, '03.002', '铝型材 窗框', 1, 'XC-01', '1.2', '千克', 5, 1, 2.5, 20, 26, 50, 2000),
    (203, '03.003', '铝型材 门框', 1, 'XC-02', '1.4', '千克', 5, 1, 3, 20, 27, 50, 2000);

-- the profiles' colour
INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid, fParentid, fisDetail, fDepth, fIsLock, fNBNumber, fShortNumber) VALUES
    (204, '04', '银白色', 11, 0, 1, 1, 0, '.204.', '04');
INSERT INTO tblSB (fitemid, fnumber, fname) VALUES
    (204, '04', '银白色');

-- opening stock of 03.002 in 成品仓 at the start period: 100 pieces, 250 kg, 5000; current stock
-- holds the same line, since no demo bill moves it
INSERT INTO tblStockBal (fyear, fperiod, fTypeId, fstockid, fitemid, fstockplaceid, fbatchno, fsb, fsf, fdj, funitid, fqty, fqty2, fzs, fweight, famount) VALUES
    (2026, 1, 1, 1, 202, 0, '', 204, 0, 0, 5, 0, 0, 100, 250, 5000);
INSERT INTO tblTimeStock (fstockid, fitemid, fstockplaceid, fbatchno, fsb, fsf, fdj, funitid, fqty, fqty2, fzs, fweight, famount) VALUES
    (1, 202, 0, '', 204, 0, 0, 5, 0, 0, 100, 250, 5000);

-- later base data draws ids above every id the demo uses
UPDATE tblMaxNum SET fmaxnum = 239 WHERE lower(ftablename) = 'tblitem' AND fmaxnum < 239;
