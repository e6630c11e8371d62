UPDATE `Component` SET `Condition` = 'ALLUSERS <> 1 OR REMOVE ~= "ALL"' WHERE `Component` = 'FolderForUser'
UPDATE `Component` SET `Condition` = 'ALLUSERS = 1 OR REMOVE ~= "ALL"' WHERE `Component` = 'FolderForAll'
UPDATE `Component` SET `Condition` = '(ADD_TO_PATH = "1" AND ALLUSERS <> 1) OR REMOVE ~= "ALL"' WHERE `Component` = 'PathForUser'
UPDATE `Component` SET `Condition` = '(ADD_TO_PATH = "1" AND ALLUSERS = 1) OR REMOVE ~= "ALL"' WHERE `Component` = 'PathForAll'
CREATE TABLE `Environment` (`Environment` CHAR(72) NOT NULL, `Name` CHAR(255) NOT NULL LOCALIZABLE, `Value` CHAR(255) LOCALIZABLE, `Component_` CHAR(72) NOT NULL PRIMARY KEY `Environment`)
INSERT INTO `Environment` (`Environment`, `Name`, `Value`, `Component_`) VALUES ('PathForUser', '=-Path', '[~];[INSTALLDIR]', 'PathForUser')
INSERT INTO `Environment` (`Environment`, `Name`, `Value`, `Component_`) VALUES ('PathForAll', '=-*Path', '[~];[INSTALLDIR]', 'PathForAll')
